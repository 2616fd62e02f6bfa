// The game's physics wrapper: one physics world for the whole run, filled with the
// terrain and the static collision of the world objects, stepped once per frame,
// and the ring of loose bodies (flying robot parts, projectiles, debris).
// Every touch of the world outside the step is bracketed by the world's access marks.
#pragma once

#include <cstdint>

#include "platform/physkit/world.h"

struct HeightGrid;
struct CRobot;

constexpr float PHYSICS_GRAVITY_Y = -12.0f;
constexpr float PHYSICS_WORLD_HALF_SIZE = 2048.0f;  // the world is the cube -2048 .. 2048
constexpr int PHYSICS_MAX_THREADS = 4;
constexpr int RIGID_BODY_SLOT_COUNT = 128;
constexpr int32_t PHYSICS_PASSES_BEFORE_DRAWING = 100;
constexpr int VEHICLE_SLOT_COUNT = 64;

// One loose dynamic body; the row holds its own reference to the body.
struct RigidBodySlot {
    phys::Body* body;
    int32_t modelIndex;  // -1 while the row is free
};

// Scene passes drawn since the world was last (re)built; drawing and read-back of
// physics objects wait until it reaches PHYSICS_PASSES_BEFORE_DRAWING.
extern int32_t PhysicsPassCount;
extern RigidBodySlot RigidBodySlots[RIGID_BODY_SLOT_COUNT];
extern int32_t NextRigidBodySlot;  // row of the next loose body, wraps from 127 to 0
// Robot n's physics vehicle (the slot's reference), or null.
extern phys::Vehicle* VehicleSlot[VEHICLE_SLOT_COUNT];
// Engine ms of the player's last tyre-track points.
extern double LastTyreTrackTime;
// How many robots get a vehicle when the world is created (the game's robot count
// unless set otherwise).
extern int32_t PhysicsRobotCount;
// The ground the terrain body is built from (the engine's height grid unless set
// otherwise); null builds no terrain.
extern const HeightGrid* PhysicsHeightGrid;

// Fills the static collision of the world objects (bases, environment buildings,
// vegetation) while the world is being created; the caller holds the write mark.
// Null puts the game's filler (AddWorldStaticCollision) back.
using StaticCollisionFiller = void (*)();
void SetStaticCollisionFiller(StaticCollisionFiller filler);

// A loose body to draw: its row, model and pose.
struct DrawableRigidBody {
    int32_t slot;
    int32_t modelIndex;
    Vec3 position;
    phys::Quat rotation;
};
constexpr float LOOSE_BODY_DRAW_DISTANCE = 100.0f;
// The loose bodies no farther than LOOSE_BODY_DRAW_DISTANCE from the eye point (a
// world position), in row order; returns how many were written to `out`.
int32_t CollectDrawableRigidBodies(const Vec3& eye, DrawableRigidBody out[RIGID_BODY_SLOT_COUNT]);

// The step length for a frame rate counted over the last whole second: 1 / fps
// with a floor of 15 frames per second, between 0.00001 and 1 second. Before the
// first second has been counted (0) it is one 1/60-second substep.
float PhysicsStepLength(int32_t framesPerSecond);

// What draws the loose bodies and the world objects that are drawn with them.
// The robot drawing routine and the world objects' drawers fill these in when
// they set up; a loose body with no drawer is drawn as the outline of its
// collision shape, and an empty world-object drawer is skipped.
struct RigidBodyDrawers {
    // One loose body with the pass's post-processing flag.
    void (*drawBody)(const DrawableRigidBody& body, int32_t postPass) = nullptr;
    void (*environmentObjects)(int32_t shadowPass, int32_t postPass, int32_t nearOnly) = nullptr;
    void (*commandPoints)(int32_t shadowPass, int32_t postPass) = nullptr;
};
extern RigidBodyDrawers PhysicsDrawers;
constexpr uint32_t RIGID_BODY_OUTLINE_COLOUR = 0xFF40FF40;

class CHavok {
public:
    static void Initialize();
    static void Step();
    static void Shutdown();
    // Fills the emptied world; the caller holds the write mark.
    static void CreateWorld();
    static void ResetWorld();
    static void SetGravity(float y);
    // Every message of the physics kit arrives here and goes to the console.
    static void OnHavokMessage(const char* text, void* object);
    // Adds a loose body of the model's convex hull at `position` and gives it the
    // impulse; the 129th body replaces the oldest.
    static void AddRigidBody(int32_t model, const Vec3& impulse, const Vec3& position);
    // One scene pass's drawing of the loose bodies near the camera (skipped when
    // the low byte of shadowPass is set), then of the world objects.
    static void RenderRigidBodies(int32_t shadowPass, int32_t postPass);

    // The world, or null before Initialize and after Shutdown.
    static phys::World* World();

    // One physics vehicle per robot: slot n belongs to robot n. Every call below
    // ignores a robot index below 0 or at or above VEHICLE_SLOT_COUNT, and a slot
    // without a vehicle in the world.
    // Builds the robot record and its vehicle for `team` (the position is not
    // used): a random kind of 3, 4, 5 and 7 near the team's base, braked.
    static void AddVehicle(int32_t robot, const float position[3], int32_t team);
    // A vehicle for each of the first `robotCount` robots; the upper half is team 1.
    static void AddRobotVehicles(int32_t robotCount);
    // Takes every vehicle out of the world and empties the slots.
    static void ReleaseVehicles();
    // Stores the driver input of a robot's vehicle for the next step: steering
    // -1 .. 1, acceleration -1 (forward) .. 1 (brake, or back up when slow). A
    // hovercraft (kind 7) is also pushed along the robot's facing and turned.
    static void SetDriverInput(int32_t robot, float steering, float acceleration, uint8_t handBrake, uint8_t reverse);
    // Moves the chassis, keeping its rotation.
    static void SetVehiclePosition(int32_t robot, float x, float y, float z);
    // Wakes the chassis and applies a linear impulse.
    static void ApplyVehicleImpulse(int32_t robot, float x, float y, float z);
    // Stops the chassis: linear and angular velocity zero.
    static void StopVehicle(int32_t robot);
    // Whether the robot has a vehicle in the world.
    static bool HasVehicle(int32_t robot);
    // Reads the vehicle of the record's slot back into it (speed, rpm, gear, pose,
    // wheels; the player's wheels also lay tyre tracks), once the world has been
    // drawn PHYSICS_PASSES_BEFORE_DRAWING times.
    static void UpdateVehicle(CRobot* robot);

    // Ragdolls of dying humans, in a ring of 32 slots.
    // Turns a human into a ragdoll (human -1 drops a test ragdoll at a random point)
    // in the next slot, replacing the oldest, and gives it the impulse (x, y, z).
    static void SpawnRagdoll(int32_t human, float x, float y, float z);
    // Frees a slot; its human lies dead where the pelvis was.
    static void RemoveRagdoll(int32_t slot);
    // Empties every slot without touching the humans (the world is rebuilt or shut down).
    static void ReleaseRagdolls();
    // Run by every physics step: removes ragdolls older than 10,000 ms and keeps
    // each slot's last pelvis position.
    static void UpdateRagdolls();
    // Draws every live ragdoll through PhysicsRagdollDrawer.
    static void RenderRagdolls();
};
