/*
 * Runs the skinned characters from set-up through animation, movement and drawing, and keeps the
 * table of instanced characters. Setup takes an instance from a character model, swaps its
 * animation sets for compressed copies and starts the idle. After that, UpdateAnimatedActors calls
 * Update on the active gang slots each frame. The Play functions all switch sets through
 * PlayAnimationSet, which fades between two controller tracks and keeps m_currentTrack and
 * m_currentSet in step with them. Headings come from HeadingToward, reach m_heading in MoveStep
 * and become directions in GetDirection. The instanced rows use no CAnimatedActor; they are
 * spawned and updated by their own two functions.
 */
#include "models/animated_actor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/random_seed.h"
#include "city/city.h"
#include "models/actor_figures.h"
#include "models/anim_compression.h"
#include "models/anim_instance.h"

CAnimatedActor AnimatedActors[ANIMATED_ACTOR_SLOTS]{};
// These slots are restored and reset below together with the gang slots, but UpdateAnimatedActors
// and RenderAnimatedActors do not walk them.
CAnimatedActor WalkingCharacters[WALKING_CHARACTER_SLOTS]{};
int32_t CameraFollowIndex = -1;
AnimatedCharacterSlot AnimatedCharacterTable[INSTANCED_CHARACTER_SLOTS]{};

namespace {
constexpr double PI = 3.141592653589;
// Cross-fade lengths in seconds. IDLE_FADE also serves the death animation, and it is how far
// before its end CheckIdleLoop restarts an idle.
constexpr double IDLE_FADE = 0.45, MOVE_FADE = 0.4;
// A long pause (a load, a held menu) is not played as one leap.
constexpr double MAX_ANIMATION_STEP = 0.25;
// Source of m_serial. ResetAnimatedActors leaves it alone, so characters set up after a reset go
// on with new serials.
int32_t ActorCounter = 0;
double lastTime = -1.0;  // of the last character update; none yet

CConsole* Console() { return &g_engineCore.m_console; }
}  // namespace

// The position in this table is the AnimationKind value, so entries must not move: ANIM_RELOAD is
// 34 and must stay at "Reload". Walks 1 to 8 must also stay in turning order, since PlayMove adds
// a direction to ANIM_WALK.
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

// Without an instance the result is 0, which is also the index of a real set; a name the
// controller does not have gives -1.
int32_t GetAnimIndex(const char* name, const CAnimatedActor* actor) {
    if (!actor->m_instance) {
        ConsolePrint(Console(), "ERROR! GetAnimIndex %s FAILED!", name);
        return 0;
    }
    return actor->m_instance->m_controller.FindAnimationSet(name);
}

namespace {
// The sets of the named kinds are compressed, except "Taunt".
bool IsCompressedKind(const std::string& setName) {
    // "Taunt" is also in the name table, so it has to be turned away before the loop would match
    // it.
    if (setName == "Taunt") return false;
    for (const char* kind : AnimationKindNames)
        if (kind && setName == kind) return true;
    return false;
}
}  // namespace

// The slot becomes active only at the end, once the instance, the compressed sets and the idle are
// in place; both failure paths leave it inactive, so the update and draw loops skip it.
int32_t CAnimatedActor::Setup(CMultiAnim* newModel, double timeSeconds, int32_t characterKind) {
    ConsolePrint(Console(), "Setup() CAnimatedActor, type %d...", characterKind);
    m_previousTime = m_currentTime = timeSeconds;
    m_model = newModel;
    if (!m_model || !m_model->HasController()) ConsolePrint(Console(), "Error!  NULL pAC in CAnimatedActor::Setup()");
    uint32_t index = 0;
    if (!m_model || m_model->CreateNewInstance(&index) != 0) {
        if (!m_model) ConsolePrint(Console(), "Error. CMultiAnim::CreateInstance() m_pAC == NULL");
        ConsolePrint(Console(), "ERROR! CAnimatedActor::CreateNewInstance() FAILED! E_OUTOFMEMORY");
        m_active = 0;
        return X_RESULT_OUT_OF_MEMORY;
    }
    m_instanceIndex = static_cast<int32_t>(index);
    m_instance = m_model->GetInstance(index);
    m_position[0] = m_position[1] = m_position[2] = 0.0f;
    m_heading = 0.0f;
    m_target[0] = m_target[1] = m_target[2] = 1.0f;
    m_lookDistance = 100.0f;
    m_crouching = 0;
    m_modelIndex = characterKind;
    m_randomPause = static_cast<float>(std::rand() % 10 + 5);
    m_deathTime = 0.0;
    LookUpAnimations();
    if (SetupCompression() != 0) {
        m_active = 0;
        return X_RESULT_OUT_OF_MEMORY;
    }
    // The model is scaled so that its bounding radius becomes 1/7 of a unit whatever its size: a
    // radius of 2 gives a scale of 1/14. A radius of zero or less counts as 1, which avoids
    // dividing by zero.
    const float radius = m_model->GetBoundingRadius() > 0.0f ? m_model->GetBoundingRadius() : 1.0f;
    const float scale = 1.0f / radius / 7.0f;
    m_modelTransform = gfx::MatrixMultiply(
        gfx::MatrixMultiply(gfx::MatrixScaling(scale, scale, scale), gfx::MatrixRotationX(float(-PI / 2))),
        gfx::MatrixRotationY(float(PI / 2)));
    m_stopped = 1;
    m_moveRequested = 0;
    // Forgetting the set of the slot's earlier use makes PlayIdle start a real fade; with an equal
    // index left here it would only rewind a track.
    m_currentSet = -1;
    PlayIdle(true);
    // The tint only colours the picture; the variation changes play.
    m_tint = static_cast<uint8_t>(CosmeticRandom() % 255);
    // Gives 0 to 14, the number ShotInterval switches on.
    m_variation = std::rand() % 15;
    m_instance->m_controller.AdvanceTime(m_currentTime, nullptr);
    m_serial = ActorCounter++;
    m_active = 1;
    return 0;
}

// Kinds without a name get -1, which PlayAnimationSet ignores, so asking for such a kind leaves
// the current animation playing.
void CAnimatedActor::LookUpAnimations() {
    for (int k = 0; k < ANIMATION_KIND_COUNT; ++k)
        m_animIndex[k] = AnimationKindNames[k] ? GetAnimIndex(AnimationKindNames[k], this) : -1;
}

int32_t CAnimatedActor::SetupCompression() {
    // The instance plays compressed copies of the named kinds' sets. The copy is
    // made once for each shared list and lossiness, so every actor of the
    // models that share one list plays the same copy. The copy is always made
    // from the model's sets as read, never from an earlier copy.
    const AnimationSetList& source =
        m_model && m_model->m_controller ? m_model->m_controller->m_sets : m_instance->m_controller.m_sets;
    const AnimationSetList compressed =
        CompressedAnimationSets(source, ConsoleVariables[GV_ANIMATION_COMPRESSION_RATIO].value, IsCompressedKind);
    // An empty result is a failure only when there was something to compress; a model without sets
    // passes through with none.
    if (source && !compressed) {
        ConsolePrint(Console(), "ERROR! CAnimatedActor::SetupCallbacksAndCompression() FAILED! E_OUTOFMEMORY");
        return X_RESULT_OUT_OF_MEMORY;
    }
    m_instance->m_controller.m_sets = compressed;
    // The compressed list keeps the sets' order; the kinds are looked up again
    // all the same, so the indices always name sets of the list played.
    LookUpAnimations();
    return 0;
}

// Needs m_animationName as the last Update left it, because the set is found again by name and not
// by its old index.
int32_t CAnimatedActor::Restore() {
    if (!m_instance) return -1;
    const int32_t result = SetupCompression();
    if (result != 0) return result;
    // The instance kept its tracks through the reload, so the clock is brought
    // back to the actor's time without playing that time over again.
    const double now = m_currentTime;
    // The time is read into now before this point because ResetTime sets m_currentTime to zero.
    // For an actor at 12.5 seconds the clock goes to 0 and then forward by 12.5, which would also
    // move the tracks on, so their saved positions are put back afterwards.
    CAnimationController& c = m_instance->m_controller;
    double positions[ANIMATION_TRACKS];
    for (int t = 0; t < ANIMATION_TRACKS; ++t) positions[t] = c.m_tracks[t].position;
    ResetTime();
    AdvanceTime(now);
    for (int t = 0; t < ANIMATION_TRACKS; ++t) c.m_tracks[t].position = positions[t];
    const int32_t set = c.FindAnimationSet(m_animationName);
    if (set < 0) return 0;
    c.SetTrackAnimationSet(m_currentTrack, set);
    c.SetTrackWeight(m_currentTrack, 1.0f);
    c.SetTrackSpeed(m_currentTrack, 1.0f);
    c.SetTrackEnable(m_currentTrack, true);
    // Keeps the later "already playing" tests true to the set now on the track.
    m_currentSet = set;
    return 0;
}

void RestoreAnimatedActors() {
    RestoreActorFigures();
    for (CAnimatedActor& actor : AnimatedActors)
        if (actor.m_active && actor.m_instance) actor.Restore();
    for (CAnimatedActor& actor : WalkingCharacters)
        if (actor.m_active && actor.m_instance) actor.Restore();
}

// Only frees the slot. The instance stays with its model until ResetAnimatedActors destroys the
// model's instances.
void CAnimatedActor::Cleanup() { m_active = 0; }

void CAnimatedActor::ResetTime() {
    m_previousTime = m_currentTime = 0.0;
    if (m_instance) m_instance->ResetTime();
}

// g_processedActor tells the instance's frame walk whose pose it is working on. The earlier value
// is put back instead of null, so a call made while another actor is being processed does not lose
// that actor. Without an instance the clock stands still too.
void CAnimatedActor::AdvanceTime(double seconds) {
    if (!m_instance) return;
    m_previousTime = m_currentTime;
    m_currentTime += seconds;
    CAnimatedActor* before = g_processedActor;
    g_processedActor = this;
    m_instance->AdvanceTime(seconds);
    g_processedActor = before;
}

int32_t CAnimatedActor::Draw(bool shadow, bool depthPass, float distance) {
    if (!m_instance) return -1;
    CAnimatedActor* before = g_processedActor;
    g_processedActor = this;
    const int32_t result = m_instance->Render(shadow, depthPass, distance);
    g_processedActor = before;
    return result;
}

// The two tracks take turns: the set goes on the idle track, which fades in while the current one
// fades out. A missing, out-of-range or already playing set changes nothing, so callers may ask
// every frame, and they compare m_currentSet afterwards to learn whether the switch took place.
void CAnimatedActor::PlayAnimationSet(int32_t set, double seconds) {
    if (!m_instance || set < 0 || set == m_currentSet) return;
    CAnimationController& c = m_instance->m_controller;
    if (set >= c.GetNumAnimationSets()) return;
    const int32_t newTrack = 1 - m_currentTrack;
    c.SetTrackAnimationSet(newTrack, set);
    // Keys left from an earlier switch must go first. When sets change again within a fade, the
    // track being reused still has its switch-off waiting, and that would cut off the new
    // animation partway through.
    c.UnkeyAllTrackEvents(m_currentTrack);
    c.UnkeyAllTrackEvents(newTrack);
    // Keys are placed on the controller's own clock, which is separate from the actor's
    // m_currentTime.
    const double now = c.m_time;
    using K = CAnimationController::Keyed;
    c.KeyTrack(m_currentTrack, K::Speed, 0.0f, now, seconds);
    c.KeyTrack(m_currentTrack, K::Weight, 0.0f, now, seconds);
    // The old track is switched off only when the fade has ended, so its pose still blends in
    // until its weight reaches zero.
    c.KeyTrack(m_currentTrack, K::Enable, 0.0f, now + seconds, 0.0);
    c.SetTrackEnable(newTrack, true);
    c.KeyTrack(newTrack, K::Speed, 1.0f, now, seconds);
    c.KeyTrack(newTrack, K::Weight, 1.0f, now, seconds);
    m_currentTrack = newTrack;
    m_currentSet = set;
}

// With restart, an idle that is already playing is rewound on its track without a fade, and any
// other is faded in and then started at 0. Without restart, a playing idle is left where it is.
void CAnimatedActor::PlayIdle(bool restart) {
    const int32_t set = m_animIndex[m_crouching ? ANIM_CROUCH_IDLE : ANIM_IDLE];
    if (!restart && set == m_currentSet) return;
    if (restart && set == m_currentSet && m_instance) {
        m_instance->m_controller.SetTrackPosition(m_currentTrack, 0.0);
        return;
    }
    PlayAnimationSet(set, IDLE_FADE);
    if (restart && m_instance && set == m_currentSet) m_instance->m_controller.SetTrackPosition(m_currentTrack, 0.0);
}

// The direction is 0 to 7, clockwise from forward, and counts only at walking speed: 2 gives kind
// 3, "WalkRight". The gait is chosen by exact comparison, so m_speed must be copied from one of
// the three speed fields; with any other value, such as the initial 0, the animation stays as it
// is.
void CAnimatedActor::PlayMove(int32_t direction) {
    if (direction < 0 || direction > 7) return;
    int32_t set;
    if (m_speed == m_walkSpeed)
        set = m_animIndex[ANIM_WALK + direction];
    else if (m_speed == m_runSpeed)
        set = m_animIndex[ANIM_RUN];
    else if (m_speed == m_crouchSpeed)
        set = m_animIndex[ANIM_CROUCH_WALK];
    else
        return;
    if (set == m_currentSet) return;
    PlayAnimationSet(set, MOVE_FADE);
}

void CAnimatedActor::PlayDeath() {
    const int32_t set = m_animIndex[ANIM_DEATH];
    if (set == m_currentSet) return;
    PlayAnimationSet(set, IDLE_FADE);
    if (m_instance && set == m_currentSet)
        m_instance->m_controller.SetTrackPosition(m_currentTrack, m_deathTime < 1.5 ? m_deathTime : 1.5);
}

void CAnimatedActor::StopActor() {
    m_stopCountdown = 4.0;
    m_stopped = 1;
    PlayIdle(false);
}

float HeadingToward(const float from[3], const float to[3]) {
    Vec3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (gfx::Vec3Length(d) > 0.0f) d = gfx::Vec3Normalize(d);
    // Rounding in the normalising can leave x slightly beyond 1, where acos gives no number.
    const float x = d.x < -1.0f ? -1.0f : d.x > 1.0f ? 1.0f : d.x;
    // acos covers only half a turn, so the sign of z picks the half. Straight along +z gives
    // acos(0), a quarter turn; straight along -z gives acos(0) plus pi, three quarters of a turn.
    if (d.z > 0.0f) return std::acos(x);
    if (d.z < 0.0f) return std::acos(-x) + float(PI);
    return d.x > 0.0f ? 0.0f : float(PI);
}

void CAnimatedActor::FaceTarget() { m_targetHeading = HeadingToward(m_position, m_target); }

// During a fade-in this is the new track's rising speed, so MoveStep covers less ground while the
// walk is still starting. A stopped character gets 1, or its first step would be scaled by the
// idle's track.
float CAnimatedActor::GetTrackSpeed() const {
    if (!m_instance || m_stopped) return 1.0f;
    return m_instance->m_controller.m_tracks[m_currentTrack].speed;
}

void CAnimatedActor::MoveStep(double seconds) {
    const float k = GetTrackSpeed() * m_speed * static_cast<float>(seconds);
    // The length of this step alone decides: from about 0.71 units the character is put on its
    // target and stopped. At the run speed of 6, with the track at full speed, that takes a step
    // of about 0.12 seconds.
    if (k * k >= 0.5f) {
        for (int i = 0; i < 3; ++i) m_position[i] = m_target[i];
        m_stopCountdown = 4.0;
        m_stopped = 1;
        PlayIdle(false);
        m_heading = m_targetHeading;
        return;
    }
    // The direction uses m_heading before the last line of this function renews it, so a new
    // target heading steers from the next step on. m_velocity holds the movement of this one step,
    // not a speed per second.
    const Vec3 step = GetDirection(this, 0.0f) * (k * 1.05f);
    m_velocity[0] = step.x;
    m_velocity[1] = step.y;
    m_velocity[2] = step.z;
    for (int i = 0; i < 3; ++i) m_position[i] += m_velocity[i];
    // The request is used up by the first step, so the gait is chosen once for each request and
    // not on every step.
    if (m_moveRequested) {
        PlayMove(0);
        m_moveRequested = 0;
    }
    m_heading = m_targetHeading;
}

// Both coordinates are whole numbers from -32 to 31. FaceTarget sets only the target heading; the
// character turns when MoveStep copies it.
void CAnimatedActor::PickRandomTarget() {
    m_target[0] = static_cast<float>(std::rand() % 64 - 32);
    m_target[1] = 0.0f;
    m_target[2] = static_cast<float>(std::rand() % 64 - 32);
    FaceTarget();
}

void CAnimatedActor::CheckIdleLoop() {
    if (!m_instance) return;
    const CAnimationController& c = m_instance->m_controller;
    const int32_t set = c.m_tracks[m_currentTrack].set;
    // The test for a negative set comes first because a missing idle is also stored as -1 and
    // would match an empty track.
    if (set < 0 || (set != m_animIndex[ANIM_IDLE] && set != m_animIndex[ANIM_CROUCH_IDLE])) return;
    const XAnimationSet* s = c.GetAnimationSet(set);
    // An idle of 3 seconds is restarted once past 2.55. If m_crouching has changed meanwhile,
    // PlayIdle fades to the other idle instead of rewinding this one.
    if (s && c.m_tracks[m_currentTrack].position > s->PeriodSeconds() - IDLE_FADE) PlayIdle(true);
}

void CAnimatedActor::CopyCurrentAnimationName() {
    m_animationName[0] = '\0';
    if (!m_instance) return;
    const CAnimationController& c = m_instance->m_controller;
    const XAnimationSet* s = c.GetAnimationSet(c.m_tracks[m_currentTrack].set);
    // Names are cut at 63 characters to fit the buffer. Restore searches by this copy, so set
    // names have to stay within that length.
    if (s) std::snprintf(m_animationName, sizeof m_animationName, "%s", s->name.c_str());
}

// In milliseconds: 120 is 500 shots a minute and 1200 is 50. A variation not listed, such as 2,
// gets 350.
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

// With no offsets this undoes HeadingToward: a heading of pi/2 gives (0, 0, 1), straight along +z.
// A positive offset turns the other way from a growing heading.
Vec3 GetDirection(const CAnimatedActor* actor, float offset) {
    const float a = offset - actor->m_heading + actor->m_headingOffset;
    return Vec3{std::cos(a), 0.0f, -std::sin(a)};
}

// Nothing is reserved: the same slot is returned again until Setup has made it active.
int32_t GetFreeAnimatedActorSlot() {
    for (int32_t slot = 0; slot < ANIMATED_ACTOR_SLOTS; ++slot) {
        if (AnimatedActors[slot].m_active != 1) return slot;
    }
    return -1;
}

// The idle check comes before the clock moves, so a rewound idle already advances in this frame,
// and the name is copied afterwards for Restore to use.
void CAnimatedActor::Update(double seconds) {
    if (!m_instance) return;
    CheckIdleLoop();
    AdvanceTime(seconds);
    CopyCurrentAnimationName();
    // The angle is that of GetDirection without an offset plus a quarter turn, so model and
    // movement turn together. Both must change if the heading convention does.
    const gfx::Matrix facing = gfx::MatrixRotationY(m_headingOffset - m_heading + float(PI / 2));
    m_instance->m_world = gfx::MatrixMultiply(gfx::MatrixMultiply(m_modelTransform, facing),
                                              gfx::MatrixTranslation(m_position[0], m_position[1], m_position[2]));
}

void UpdateAnimatedActors(double timeSeconds) {
    // The first call after a reset, or a clock that ran backwards, gives a step of zero. After a
    // pause of 2 seconds the characters move on by 0.25, and the rest is dropped because lastTime
    // takes the full time.
    double elapsed = lastTime < 0.0 || timeSeconds < lastTime ? 0.0 : timeSeconds - lastTime;
    if (elapsed > MAX_ANIMATION_STEP) elapsed = MAX_ANIMATION_STEP;
    for (CAnimatedActor& actor : AnimatedActors)
        if (actor.m_active) actor.Update(elapsed);
    lastTime = timeSeconds;
}

int32_t RenderAnimatedActors(bool shadow, bool depthPass, const float camera[3]) {
    int32_t result = 0;
    for (CAnimatedActor& actor : AnimatedActors) {
        if (!actor.m_active || !actor.m_instance) continue;
        const Vec3 d{actor.m_position[0] - camera[0], actor.m_position[1] - camera[1], actor.m_position[2] - camera[2]};
        const int32_t r = actor.Draw(shadow, depthPass, gfx::Vec3Length(d));
        // A failed draw does not keep the remaining characters from being drawn.
        if (r != 0) result = r;
    }
    return result;
}

// The slots are cleared, and with them their instance pointers, before the models destroy the
// instances, so no actor is left pointing at a destroyed one.
void ResetAnimatedActors() {
    ResetActorFigures();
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
        // Clearing the row leaves its distance at 0, so until the first measurement it counts as
        // near and close.
        row = AnimatedCharacterSlot{};
        row.world = gfx::MatrixIdentity();
        row.inUse = 1;
        row.position[0] = x;
        row.position[1] = y;
        row.position[2] = z;
        row.kind = kind;
        row.pathIndex = -1;
        // The random remainders keep the tint dark: red and green reach at most 95/255, blue
        // 99/255.
        row.tint[0] = float(CosmeticRandom() % 96) / 255.0f;
        row.tint[1] = float(CosmeticRandom() % 96) / 255.0f;
        row.tint[2] = float(CosmeticRandom() % 100) / 255.0f;
        row.tint[3] = 1.0f;
        return i;
    }
    ConsolePrint(Console(), "ERROR! Unable to spawn instanced character, no free slots!");
    return -1;
}

void UpdateInstancedCharacters(const float cameraStored[3], const float viewPlane[4], int32_t frame) {
    const int32_t half = CitySize / 2;
    for (AnimatedCharacterSlot& row : AnimatedCharacterTable) {
        if (!row.inUse) continue;
        // The height is always 0 here, whatever row.position holds. The matrix is built before the
        // heading is eased below, so a turn shows one frame later.
        row.world = gfx::MatrixMultiply(gfx::MatrixRotationY(float(-PI / 2) - row.heading),
                                        gfx::MatrixTranslation(row.position[0], 0.0f, row.position[2]));
        // Cells are 8 units wide and centred on multiples of 8, with the city's middle at half. An
        // x of 11 gives half + 1.875, cut to half + 1; an x of 12 gives half + 2.
        row.cellX = int32_t(row.position[0] * 0.125f + float(half) + 0.5f);
        row.cellZ = int32_t(row.position[2] * 0.125f + float(half) + 0.5f);
        // The stored camera position is negated, so adding it subtracts the camera. Between
        // measurements the old distance stays in use, while the view plane is tested every frame.
        if (cameraStored && frame % 4 == 0) {
            const float dx = row.position[0] + cameraStored[0], dy = row.position[1] + cameraStored[1],
                        dz = row.position[2] + cameraStored[2];
            row.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        // The camera's plane is positive in front of it, in world coordinates (as
        // the robots' view test reads it); the row is tested half a unit up.
        const bool ahead = !viewPlane || viewPlane[0] * row.position[0] + viewPlane[1] * (row.position[1] + 0.5f) +
                                                 viewPlane[2] * row.position[2] + viewPlane[3] >=
                                             0.0f;
        row.visible = row.distance < INSTANCED_CHARACTER_SIGHT && ahead ? 1 : 0;
        if (cameraStored && frame % 6 == 0) {
            row.target[0] = -cameraStored[0];
            row.target[1] = cameraStored[1];
            row.target[2] = -cameraStored[2];
            row.targetHeading = HeadingToward(row.position, row.target);
            // Each turn closes a quarter of the gap that is left: from 0 toward 1 the heading goes
            // to 0.25, then about 0.44.
            row.heading = 0.25f * row.targetHeading + 0.75f * row.heading;
        }
        if (row.distance < INSTANCED_CHARACTER_CLOSE && row.pathIndex == -1) {
            row.close = 1;
        } else {
            row.position[1] = 0.0f;
            row.close = 0;
        }
    }
}
