#include "models/animated_actor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/random_seed.h"
#include "models/anim_instance.h"

CAnimatedActor AnimatedActors[ANIMATED_ACTOR_SLOTS]{};
CAnimatedActor WalkingCharacters[WALKING_CHARACTER_SLOTS]{};
int32_t CameraFollowIndex = -1;
AnimatedCharacterSlot AnimatedCharacterTable[INSTANCED_CHARACTER_SLOTS]{};

namespace {
constexpr double PI = 3.141592653589;
constexpr double IDLE_FADE = 0.45, MOVE_FADE = 0.4;
// A long pause (a load, a held menu) is not played as one leap.
constexpr double MAX_ANIMATION_STEP = 0.25;
int32_t ActorCounter = 0;
double lastTime = -1.0;  // of the last character update; none yet

CConsole* Console() { return &g_engineCore.m_console; }
}  // namespace

const char* const AnimationKindNames[ANIMATION_KIND_COUNT] = {"Idle_Generic",
                                                              "Walk",
                                                              "Walk_45Right",
                                                              "WalkRight",
                                                              "Walk_45RightBack",
                                                              "WalkBack",
                                                              "Walk_45LeftBack",
                                                              "WalkLeft",
                                                              "Walk_45Left",
                                                              nullptr,
                                                              nullptr,
                                                              "Run",
                                                              "Run2",
                                                              "AK_Fire_Aim",
                                                              "Pistol_Fire",
                                                              "AK_Fire",
                                                              "SwingBat",
                                                              "Crouch_Idle",
                                                              "Crouch_Walk",
                                                              "Crouch_Pistol_Fire",
                                                              "Crouch_AK_Fire",
                                                              "Death1",
                                                              nullptr,
                                                              "Drive",
                                                              "Taunt",
                                                              nullptr,
                                                              nullptr,
                                                              "Female_Walk",
                                                              "Female_Run",
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              "Reload",
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              "Knife"};

int32_t GetAnimIndex(const char* name, const CAnimatedActor* actor) {
    if (!actor->instance) {
        ConsolePrint(Console(), "ERROR! GetAnimIndex %s FAILED!", name);
        return 0;
    }
    return actor->instance->m_controller.FindAnimationSet(name);
}

int32_t CAnimatedActor::Setup(CMultiAnim* newModel, double timeSeconds, int32_t characterKind) {
    ConsolePrint(Console(), "Setup() CAnimatedActor, type %d...", characterKind);
    previousTime = currentTime = timeSeconds;
    model = newModel;
    if (!model || !model->HasController()) ConsolePrint(Console(), "Error!  NULL pAC in CAnimatedActor::Setup()");
    uint32_t index = 0;
    if (!model || model->CreateNewInstance(&index) != 0) {
        if (!model) ConsolePrint(Console(), "Error. CMultiAnim::CreateInstance() m_pAC == NULL");
        ConsolePrint(Console(), "ERROR! CAnimatedActor::CreateNewInstance() FAILED! E_OUTOFMEMORY");
        active = 0;
        return X_RESULT_OUT_OF_MEMORY;
    }
    instanceIndex = static_cast<int32_t>(index);
    instance = model->GetInstance(index);
    position[0] = position[1] = position[2] = 0.0f;
    heading = 0.0f;
    target[0] = target[1] = target[2] = 1.0f;
    lookDistance = 100.0f;
    crouching = 0;
    modelIndex = characterKind;
    randomPause = static_cast<float>(std::rand() % 10 + 5);
    deathTime = 0.0;
    // The sets are shared by every instance of the model and its sharers, so one
    // look-up serves; they are kept as read (no per-actor compressed copy).
    for (int k = 0; k < ANIMATION_KIND_COUNT; ++k)
        animIndex[k] = AnimationKindNames[k] ? GetAnimIndex(AnimationKindNames[k], this) : -1;
    const float radius = model->GetBoundingRadius() > 0.0f ? model->GetBoundingRadius() : 1.0f;
    const float scale = 1.0f / radius / 7.0f;
    modelTransform = gfx::MatrixMultiply(
        gfx::MatrixMultiply(gfx::MatrixScaling(scale, scale, scale), gfx::MatrixRotationX(float(-PI / 2))),
        gfx::MatrixRotationY(float(PI / 2)));
    stopped = 1;
    moveRequested = 0;
    currentSet = -1;
    PlayIdle(true);
    // The tint only colours the picture; the variation changes play.
    tint = static_cast<uint8_t>(CosmeticRandom() % 255);
    variation = std::rand() % 15;
    instance->m_controller.AdvanceTime(currentTime, nullptr);
    serial = ActorCounter++;
    active = 1;
    return 0;
}

void CAnimatedActor::Cleanup() { active = 0; }

void CAnimatedActor::ResetTime() {
    previousTime = currentTime = 0.0;
    if (instance) instance->ResetTime();
}

void CAnimatedActor::AdvanceTime(double seconds) {
    if (!instance) return;
    previousTime = currentTime;
    currentTime += seconds;
    CAnimatedActor* before = g_processedActor;
    g_processedActor = this;
    instance->AdvanceTime(seconds);
    g_processedActor = before;
}

int32_t CAnimatedActor::Draw(bool shadow, bool depthPass, float distance) {
    if (!instance) return -1;
    CAnimatedActor* before = g_processedActor;
    g_processedActor = this;
    const int32_t result = instance->Render(shadow, depthPass, distance);
    g_processedActor = before;
    return result;
}

void CAnimatedActor::PlayAnimationSet(int32_t set, double seconds) {
    if (!instance || set < 0 || set == currentSet) return;
    CAnimationController& c = instance->m_controller;
    if (set >= c.GetNumAnimationSets()) return;
    const int32_t newTrack = 1 - currentTrack;
    c.SetTrackAnimationSet(newTrack, set);
    c.UnkeyAllTrackEvents(currentTrack);
    c.UnkeyAllTrackEvents(newTrack);
    const double now = c.m_time;
    using K = CAnimationController::Keyed;
    c.KeyTrack(currentTrack, K::Speed, 0.0f, now, seconds);
    c.KeyTrack(currentTrack, K::Weight, 0.0f, now, seconds);
    c.KeyTrack(currentTrack, K::Enable, 0.0f, now + seconds, 0.0);
    c.SetTrackEnable(newTrack, true);
    c.KeyTrack(newTrack, K::Speed, 1.0f, now, seconds);
    c.KeyTrack(newTrack, K::Weight, 1.0f, now, seconds);
    currentTrack = newTrack;
    currentSet = set;
}

void CAnimatedActor::PlayIdle(bool restart) {
    const int32_t set = animIndex[crouching ? ANIM_CROUCH_IDLE : ANIM_IDLE];
    if (!restart && set == currentSet) return;
    if (restart && set == currentSet && instance) {
        instance->m_controller.SetTrackPosition(currentTrack, 0.0);
        return;
    }
    PlayAnimationSet(set, IDLE_FADE);
    if (restart && instance && set == currentSet) instance->m_controller.SetTrackPosition(currentTrack, 0.0);
}

void CAnimatedActor::PlayMove(int32_t direction) {
    if (direction < 0 || direction > 7) return;
    int32_t set;
    if (speed == walkSpeed)
        set = animIndex[ANIM_WALK + direction];
    else if (speed == runSpeed)
        set = animIndex[ANIM_RUN];
    else if (speed == crouchSpeed)
        set = animIndex[ANIM_CROUCH_WALK];
    else
        return;
    if (set == currentSet) return;
    PlayAnimationSet(set, MOVE_FADE);
}

void CAnimatedActor::PlayDeath() {
    const int32_t set = animIndex[ANIM_DEATH];
    if (set == currentSet) return;
    PlayAnimationSet(set, IDLE_FADE);
    if (instance && set == currentSet)
        instance->m_controller.SetTrackPosition(currentTrack, deathTime < 1.5 ? deathTime : 1.5);
}

void CAnimatedActor::StopActor() {
    stopCountdown = 4.0;
    stopped = 1;
    PlayIdle(false);
}

void CAnimatedActor::FaceTarget() {
    Vec3 d{target[0] - position[0], target[1] - position[1], target[2] - position[2]};
    if (gfx::Vec3Length(d) > 0.0f) d = gfx::Vec3Normalize(d);
    const float x = d.x < -1.0f ? -1.0f : d.x > 1.0f ? 1.0f : d.x;
    if (d.z > 0.0f)
        targetHeading = std::acos(x);
    else if (d.z < 0.0f)
        targetHeading = std::acos(-x) + float(PI);
    else
        targetHeading = d.x > 0.0f ? 0.0f : float(PI);
}

float CAnimatedActor::GetTrackSpeed() const {
    if (!instance || stopped) return 1.0f;
    return instance->m_controller.m_tracks[currentTrack].speed;
}

void CAnimatedActor::MoveStep(double seconds) {
    const float k = GetTrackSpeed() * speed * static_cast<float>(seconds);
    if (k * k >= 0.5f) {
        for (int i = 0; i < 3; ++i) position[i] = target[i];
        stopCountdown = 4.0;
        stopped = 1;
        PlayIdle(false);
        heading = targetHeading;
        return;
    }
    const Vec3 step = GetDirection(this, 0.0f) * (k * 1.05f);
    velocity[0] = step.x;
    velocity[1] = step.y;
    velocity[2] = step.z;
    for (int i = 0; i < 3; ++i) position[i] += velocity[i];
    if (moveRequested) {
        PlayMove(0);
        moveRequested = 0;
    }
    heading = targetHeading;
}

void CAnimatedActor::PickRandomTarget() {
    target[0] = static_cast<float>(std::rand() % 64 - 32);
    target[1] = 0.0f;
    target[2] = static_cast<float>(std::rand() % 64 - 32);
    FaceTarget();
}

void CAnimatedActor::CheckIdleLoop() {
    if (!instance) return;
    const CAnimationController& c = instance->m_controller;
    const int32_t set = c.m_tracks[currentTrack].set;
    if (set < 0 || (set != animIndex[ANIM_IDLE] && set != animIndex[ANIM_CROUCH_IDLE])) return;
    const XAnimationSet* s = c.GetAnimationSet(set);
    if (s && c.m_tracks[currentTrack].position > s->PeriodSeconds() - IDLE_FADE) PlayIdle(true);
}

void CAnimatedActor::CopyCurrentAnimationName() {
    animationName[0] = '\0';
    if (!instance) return;
    const CAnimationController& c = instance->m_controller;
    const XAnimationSet* s = c.GetAnimationSet(c.m_tracks[currentTrack].set);
    if (s) std::snprintf(animationName, sizeof animationName, "%s", s->name.c_str());
}

float CAnimatedActor::ShotInterval(int32_t v) {
    switch (v) {
        case 0:
        case 1:
        case 13:
            return 120.0f;
        case 3:
        case 9:
            return 1200.0f;
        case 4:
            return 400.0f;
        case 5:
        case 18:
            return 170.0f;
        case 10:
            return 550.0f;
        default:
            return 350.0f;
    }
}

Vec3 GetDirection(const CAnimatedActor* actor, float offset) {
    const float a = offset - actor->heading + actor->headingOffset;
    return Vec3{std::cos(a), 0.0f, -std::sin(a)};
}

int32_t GetFreeAnimatedActorSlot() {
    for (int32_t slot = 0; slot < ANIMATED_ACTOR_SLOTS; ++slot) {
        if (AnimatedActors[slot].active != 1) return slot;
    }
    return -1;
}

void CAnimatedActor::Update(double seconds) {
    if (!instance) return;
    CheckIdleLoop();
    AdvanceTime(seconds);
    CopyCurrentAnimationName();
    const gfx::Matrix facing = gfx::MatrixRotationY(headingOffset - heading + float(PI / 2));
    instance->m_world = gfx::MatrixMultiply(gfx::MatrixMultiply(modelTransform, facing),
                                            gfx::MatrixTranslation(position[0], position[1], position[2]));
}

void UpdateAnimatedActors(double timeSeconds) {
    double elapsed = lastTime < 0.0 || timeSeconds < lastTime ? 0.0 : timeSeconds - lastTime;
    if (elapsed > MAX_ANIMATION_STEP) elapsed = MAX_ANIMATION_STEP;
    for (CAnimatedActor& actor : AnimatedActors)
        if (actor.active) actor.Update(elapsed);
    lastTime = timeSeconds;
}

int32_t RenderAnimatedActors(bool shadow, bool depthPass, const float camera[3]) {
    int32_t result = 0;
    for (CAnimatedActor& actor : AnimatedActors) {
        if (!actor.active || !actor.instance) continue;
        const Vec3 d{actor.position[0] - camera[0], actor.position[1] - camera[1], actor.position[2] - camera[2]};
        const int32_t r = actor.Draw(shadow, depthPass, gfx::Vec3Length(d));
        if (r != 0) result = r;
    }
    return result;
}

void ResetAnimatedActors() {
    CameraFollowIndex = -1;
    lastTime = -1.0;
    for (CAnimatedActor& actor : AnimatedActors) {
        actor.Cleanup();
        actor = CAnimatedActor{};
    }
    for (CAnimatedActor& actor : WalkingCharacters) {
        actor.Cleanup();
        actor = CAnimatedActor{};
    }
    for (AnimatedCharacterSlot& row : AnimatedCharacterTable) row = AnimatedCharacterSlot{};
    for (CMultiAnim& model : CharacterModels) DestroyAllInstances(&model);
}

int32_t SpawnInstancedCharacter(float x, float y, float z, int32_t kind) {
    for (int32_t i = 0; i < INSTANCED_CHARACTER_SLOTS; ++i) {
        AnimatedCharacterSlot& row = AnimatedCharacterTable[i];
        if (row.inUse) continue;
        row = AnimatedCharacterSlot{};
        row.world = gfx::MatrixIdentity();
        row.inUse = 1;
        row.position[0] = x;
        row.position[1] = y;
        row.position[2] = z;
        row.kind = kind;
        row.pathIndex = -1;
        row.tint[0] = float(CosmeticRandom() % 96) / 255.0f;
        row.tint[1] = float(CosmeticRandom() % 96) / 255.0f;
        row.tint[2] = float(CosmeticRandom() % 100) / 255.0f;
        row.tint[3] = 1.0f;
        return i;
    }
    ConsolePrint(Console(), "ERROR! Unable to spawn instanced character, no free slots!");
    return -1;
}
