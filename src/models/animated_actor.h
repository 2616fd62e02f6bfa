// The skinned characters: two arrays of character slots (two gang characters
// and six walking characters), setting a character up on one of the 35
// character models, its animation control (two-track cross-fades between the
// named animations), its movement step, and the instanced character table.
#pragma once

#include <cstdint>

#include "models/anim_instance.h"
#include "models/multi_anim.h"

constexpr int ANIMATED_ACTOR_SLOTS = 2;
constexpr int WALKING_CHARACTER_SLOTS = 6;
constexpr int ANIMATION_KIND_COUNT = 39;
constexpr int INSTANCED_CHARACTER_SLOTS = 5;

enum AnimationKind {
    ANIM_IDLE = 0,
    ANIM_WALK = 1,  // 1 .. 8: forward, then clockwise in steps of 45 degrees
    ANIM_WALK_45_RIGHT = 2,
    ANIM_WALK_45_RIGHT_BACK = 4,
    ANIM_WALK_45_LEFT_BACK = 6,
    ANIM_WALK_45_LEFT = 8,
    ANIM_RUN = 11,
    ANIM_AK_FIRE_AIM = 13,
    ANIM_PISTOL_FIRE = 14,
    ANIM_AK_FIRE = 15,
    ANIM_SWING_BAT = 16,
    ANIM_CROUCH_IDLE = 17,
    ANIM_CROUCH_WALK = 18,
    ANIM_DEATH = 21,
    ANIM_TAUNT = 24,
    ANIM_RELOAD = 34,
};
// The set name of each animation kind; null for kinds never looked up.
extern const char* const AnimationKindNames[ANIMATION_KIND_COUNT];

// The run byte of the character's animation, which the world code switches.
struct AnimationController {
    uint8_t running;
};

class CAnimatedActor {
public:
    // 0 on success; the out-of-memory code when the model gives no instance.
    int32_t Setup(CMultiAnim* model, double timeSeconds, int32_t characterKind);
    void Cleanup();
    // After the model was read again (a device reset): the compressed sets
    // again, the clock reset and brought back to the actor's time, and the set
    // named in the animation name on the current track at full weight and
    // speed. 0, -1 without an instance, or the compression's failure code.
    int32_t Restore();
    void ResetTime();
    // Moves the animation clock and the instance on by `seconds`, with this
    // actor as the one being processed.
    void AdvanceTime(double seconds);
    int32_t Draw(bool shadow, bool depthPass, float distance);
    // One frame of the character: idle loop, animation step, name of the
    // playing set, and the instance's world matrix from position and heading.
    void Update(double seconds);

    void PlayAnimationSet(int32_t set, double seconds);
    void PlayIdle(bool restart);
    void PlayMove(int32_t direction);
    void PlayDeath();
    void StopActor();
    void FaceTarget();
    float GetTrackSpeed() const;
    void MoveStep(double seconds);
    void PickRandomTarget();
    void CheckIdleLoop();
    void CopyCurrentAnimationName();
    // The time between shots in milliseconds for a variation.
    static float ShotInterval(int32_t variation);

    CMultiAnim* m_model = nullptr;
    int32_t m_instanceIndex = -1;
    CAnimInstance* m_instance = nullptr;
    int32_t m_animIndex[ANIMATION_KIND_COUNT] = {};
    double m_previousTime = 0.0, m_currentTime = 0.0;
    uint8_t m_killed = 0;
    int32_t m_currentTrack = 0;
    int32_t m_currentSet = -1;
    int32_t m_serial = -1;
    float m_speed = 0.0f;
    gfx::Matrix m_modelTransform = gfx::MatrixIdentity();
    gfx::Matrix m_handMatrix = gfx::MatrixIdentity(), m_headMatrix = gfx::MatrixIdentity();
    uint8_t m_active = 0;
    float m_position[3] = {};
    float m_heading = 0.0f;
    float m_aimAngle1 = 0.0f, m_aimAngle2 = 0.0f;
    float m_target[3] = {};
    float m_velocity[3] = {};
    float m_targetHeading = 0.0f;
    float m_walkSpeed = 2.5f, m_runSpeed = 6.0f, m_crouchSpeed = 1.9f;
    uint8_t m_stopped = 1;
    uint8_t m_moveRequested = 0;
    double m_stopCountdown = 0.0;
    int32_t m_variation = 0;
    double m_lastShotTime = -1e9;
    uint8_t m_aiming = 0;
    uint8_t m_crouching = 0;
    uint8_t m_shoulderCamera = 0;  // 1: a camera following it looks over its right shoulder
    float m_look = 0.0f;           // degrees it looks up (above 0) or down
    char m_animationName[64] = {};
    float m_headingOffset = 0.0f;
    float m_lookDistance = 0.0f;  // the field after the heading offset: 100 at set-up
    float m_cacheFrame = 0.0f;
    uint8_t m_tint = 0;
    int32_t m_modelIndex = 0;  // the character kind: the character model's slot
    float m_randomPause = 0.0f;
    double m_deathTime = 0.0;

private:
    void LookUpAnimations();
    // Gives the instance the compressed copies of its sets; 0 or the
    // out-of-memory code with its console line.
    int32_t SetupCompression();

public:
    // The world's fields of a gang member.
    AnimationController m_controller{};
    uint8_t m_stateByte = 0;
    int32_t m_kind = 0;
    uint8_t m_gang = 0;
};

extern CAnimatedActor AnimatedActors[ANIMATED_ACTOR_SLOTS];
extern CAnimatedActor WalkingCharacters[WALKING_CHARACTER_SLOTS];
// The character the camera follows, -1 for none.
extern int32_t CameraFollowIndex;

// Restore on every active character of both arrays (after the models' reload).
void RestoreAnimatedActors();
// The first of the two gang character slots that is not active, or -1.
int32_t GetFreeAnimatedActorSlot();
// Every character slot released and inactive, no followed character, the
// instanced table emptied and every model's instances destroyed.
void ResetAnimatedActors();
// The set index of a name in the actor's controller, -1 when missing.
int32_t GetAnimIndex(const char* name, const CAnimatedActor* actor);
// The heading from one point toward another: the angle of the ground direction
// from +x, turning toward +z; pi for no direction or straight along -x.
float HeadingToward(const float from[3], const float to[3]);
// (cos a, 0, -sin a) with a = offset - heading + heading offset.
Vec3 GetDirection(const CAnimatedActor* actor, float offset);
// Draws every active gang character (shadow pass, depth pass or the scene),
// each with its distance from the camera (the world position, not negated).
// 0, or the last failure.
int32_t RenderAnimatedActors(bool shadow, bool depthPass, const float camera[3]);
// Steps every active gang character by the time since the last call (seconds
// on the caller's clock; at most a quarter second a step).
void UpdateAnimatedActors(double timeSeconds);

struct AnimatedCharacterSlot {
    gfx::Matrix world;
    uint8_t inUse;
    float position[3];
    float heading;
    float target[3];
    float targetHeading;
    uint8_t visible;
    float distance;
    uint8_t close;
    int32_t cellX, cellZ;
    int32_t pathIndex;
    int32_t kind;
    float tint[4];
};
extern AnimatedCharacterSlot AnimatedCharacterTable[INSTANCED_CHARACTER_SLOTS];
// The first free row, or -1 with the console line when all five are in use.
int32_t SpawnInstancedCharacter(float x, float y, float z, int32_t kind);

constexpr float INSTANCED_CHARACTER_SIGHT = 140.0f;  // drawn only nearer than this
constexpr float INSTANCED_CHARACTER_CLOSE = 25.0f;
// One frame of the rows in use: world matrix and cell from the position; every
// fourth frame the distance to the camera, from which (with the view plane
// a, b, c, d, positive in front of the camera in world coordinates) the row is
// visible; every sixth frame the row turns a quarter of the way toward the
// camera; a row nearer than 25 with no path is close, any other is put on the
// ground. `cameraStored` is the camera position as stored (negated); `frame` the
// engine's frame count.
void UpdateInstancedCharacters(const float cameraStored[3], const float viewPlane[4], int32_t frame);
