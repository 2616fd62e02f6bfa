#include "models/actor_figures.h"

#include <cmath>
#include <cstring>

#include "net/client.h"
#include "net/gang_colours.h"
#include "world/game_world.h"

ActorFigure ActorFigures[ACTOR_FIGURE_SLOTS]{};

namespace {

constexpr double PI = 3.141592653589;
constexpr double MAX_FIGURE_STEP = 0.25;  // a long pause is not played as one leap
// The generated character files are in centimetres with z up; an actor's
// position is 1.2 above the ground it stands on.
constexpr float FIGURE_CENTIMETRES = 0.01f;
constexpr float ACTOR_ABOVE_GROUND = 1.2f;
// How much of a gangster's body takes his gang's colour.
constexpr float GANG_COLOUR_SHARE = 0.6f;
double lastTime = -1.0;

float Distance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

ActorFigure* FigureOf(int32_t row) {
    for (ActorFigure& figure : ActorFigures)
        if (figure.row == row) return &figure;
    return nullptr;
}

void LetGo(ActorFigure* figure) { figure->row = -1; }

// A free figure: one set up on the model, else one never set up, else any free one.
ActorFigure* FreeFigure(int32_t model) {
    ActorFigure* blank = nullptr;
    ActorFigure* other = nullptr;
    for (ActorFigure& figure : ActorFigures) {
        if (figure.row >= 0) continue;
        if (figure.model == model && figure.character.m_instance) return &figure;
        if (!figure.character.m_instance && !blank) blank = &figure;
        if (!other) other = &figure;
    }
    return blank ? blank : other;
}

bool Wanted(const CActor& actor, const float camera[3]) {
    return actor.m_bInUse && Distance(actor.m_vPosition, camera) < ACTOR_FIGURE_SIGHT;
}

ActorFigure* MakeFigure(int32_t row, const CActor& actor, double timeSeconds) {
    const int32_t model = ActorFigureModel(actor.m_iKind);
    if (!CharacterModels[model].HasController()) return nullptr;
    ActorFigure* figure = FreeFigure(model);
    if (!figure) return nullptr;
    if (figure->model != model || !figure->character.m_instance) {
        figure->character = CAnimatedActor{};
        figure->model = -1;
        if (figure->character.Setup(&CharacterModels[model], timeSeconds, model) != 0) return nullptr;
        figure->model = model;
    }
    figure->row = row;
    std::memcpy(figure->character.m_position, actor.m_vPosition, sizeof(figure->lastPosition));
    std::memcpy(figure->lastPosition, actor.m_vPosition, sizeof(figure->lastPosition));
    return figure;
}

// Idle, walk, run or death, as the actor's state says; turned toward where it
// went since the last frame, else as the actor faces.
void Animate(ActorFigure* figure, const CActor& actor) {
    CAnimatedActor& c = figure->character;
    std::memcpy(c.m_position, actor.m_vPosition, sizeof(c.m_position));
    if (actor.m_iState == ACTOR_STATE_DEAD) {
        c.PlayDeath();
        return;
    }
    const float dx = actor.m_vPosition[0] - figure->lastPosition[0];
    const float dz = actor.m_vPosition[2] - figure->lastPosition[2];
    const bool moving = actor.m_iState == ACTOR_STATE_WALKING || actor.m_iState == ACTOR_STATE_RUNNING;
    if (dx * dx + dz * dz > ACTOR_FIGURE_STEP * ACTOR_FIGURE_STEP) {
        c.m_target[0] = actor.m_vPosition[0] + dx;
        c.m_target[1] = actor.m_vPosition[1];
        c.m_target[2] = actor.m_vPosition[2] + dz;
        std::memcpy(c.m_position, figure->lastPosition, sizeof(c.m_position));
        c.FaceTarget();
        std::memcpy(c.m_position, actor.m_vPosition, sizeof(c.m_position));
        c.m_heading = c.m_targetHeading;
    } else if (!moving) {
        // The actor's heading turns its walking direction by a quarter: the figure faces the same way.
        c.m_heading = float(PI) - actor.m_vRotation[1];
    }
    if (moving) {
        c.m_speed = actor.m_iState == ACTOR_STATE_RUNNING ? c.m_runSpeed : c.m_walkSpeed;
        c.m_stopped = 0;
        c.PlayMove(0);
    } else {
        c.m_speed = 0.0f;
        c.m_stopped = 1;
        c.PlayIdle(false);
    }
}

// A gang's members wear its colour; civilians their model's own.
void WearGangColour(CAnimInstance* instance, const CActor& actor) {
    const int32_t gang = actor.m_iGang;
    if (actor.m_iKind > ACTOR_FIGURE_LAST_GANG_KIND || gang < 0 || gang >= NET_GANG_COLOUR_COUNT) {
        instance->m_gangColour[3] = 0.0f;
        return;
    }
    NetGangColour(gang, instance->m_gangColour);
    instance->m_gangColour[3] = GANG_COLOUR_SHARE;
}

}  // namespace

int32_t ActorFigureModel(int32_t kind) {
    if (kind < 0) return 0;
    return kind % CHARACTER_MODEL_COUNT;
}

void UpdateActorFigures(double timeSeconds, const float camera[3]) {
    if (g_client.m_record.phase != PHASE_PLAYING) {
        for (ActorFigure& figure : ActorFigures) LetGo(&figure);
        lastTime = timeSeconds;
        return;
    }
    double elapsed = lastTime < 0.0 || timeSeconds < lastTime ? 0.0 : timeSeconds - lastTime;
    if (elapsed > MAX_FIGURE_STEP) elapsed = MAX_FIGURE_STEP;
    lastTime = timeSeconds;
    for (ActorFigure& figure : ActorFigures) {
        if (figure.row < 0) continue;
        const CActor& actor = g_world.m_actors[figure.row];
        if (!Wanted(actor, camera) || ActorFigureModel(actor.m_iKind) != figure.model) LetGo(&figure);
    }
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        const CActor& actor = g_world.m_actors[row];
        if (!Wanted(actor, camera)) continue;
        ActorFigure* figure = FigureOf(row);
        if (!figure) figure = MakeFigure(row, actor, timeSeconds);
        if (!figure) continue;
        Animate(figure, actor);
        CAnimatedActor& c = figure->character;
        WearGangColour(c.m_instance, actor);
        c.Update(elapsed);
        // Stood on the ground under the actor at a person's size, facing its heading.
        const float size = CharacterSizeFactors[figure->model] * FIGURE_CENTIMETRES;
        c.m_instance->m_world = gfx::MatrixMultiply(
            gfx::MatrixMultiply(
                gfx::MatrixMultiply(gfx::MatrixScaling(size, size, size), gfx::MatrixRotationX(float(-PI / 2))),
                gfx::MatrixRotationY(c.m_headingOffset - c.m_heading + float(PI / 2))),
            gfx::MatrixTranslation(c.m_position[0], c.m_position[1] - ACTOR_ABOVE_GROUND, c.m_position[2]));
        std::memcpy(figure->lastPosition, actor.m_vPosition, sizeof(figure->lastPosition));
    }
}

int32_t RenderActorFigures(bool shadow, bool depthPass, const float camera[3]) {
    int32_t result = 0;
    for (ActorFigure& figure : ActorFigures) {
        if (figure.row < 0 || !figure.character.m_instance) continue;
        // The model's frames hold one pose at a time: this figure's is walked again before it is drawn.
        figure.character.AdvanceTime(0.0);
        const int32_t r = figure.character.Draw(shadow, depthPass, Distance(figure.character.m_position, camera));
        if (r != 0) result = r;
    }
    return result;
}

void ResetActorFigures() {
    for (ActorFigure& figure : ActorFigures) figure = ActorFigure{};
    lastTime = -1.0;
}

void RestoreActorFigures() {
    for (ActorFigure& figure : ActorFigures)
        if (figure.character.m_instance) figure.character.Restore();
}

int32_t ActorFigureCount() {
    int32_t count = 0;
    for (const ActorFigure& figure : ActorFigures) count += figure.row >= 0 ? 1 : 0;
    return count;
}
