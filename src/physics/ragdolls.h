// Ragdolls of dying humans: eleven boxes joined by six limited joints and four
// hinges, in a ring of 32 slots where a new ragdoll replaces the oldest.
#pragma once

#include <cstdint>

#include "platform/physkit/system.h"

constexpr int RAGDOLL_SLOT_COUNT = 32;
constexpr int RAGDOLL_BODY_COUNT = 11;
constexpr int RAGDOLL_JOINT_COUNT = 10;
constexpr double RAGDOLL_LIFETIME_MS = 10000.0;
constexpr float RAGDOLL_HEIGHT = 3.4f;

struct RagdollSlot {
    phys::System* system;  // the slot's reference, or null while free
    int32_t human;         // infantry row, -1 for none
    double spawnTime;      // engine ms
    float lastPelvis[3];   // where the pelvis was at the last update
};

extern RagdollSlot RagdollSlots[RAGDOLL_SLOT_COUNT];
extern int32_t NextRagdollSlot;  // wraps from 31 to 0

// What a ragdoll is built from. Sizes are multiples of height / 8, masses of
// height / 200. The build frame has +z up and +x the figure's left; `rotation`
// turns it into the world, and `position` is where the pelvis goes.
struct RagdollDesc {
    float height = 2.0f;
    Vec3 position;
    phys::Quat rotation;
    // Bodies of one ragdoll share this collision group, so they never collide with
    // each other; 0 lets them.
    int32_t systemNumber = 1;
};

// A new system (one reference, the caller's) of eleven bodies in the order pelvis,
// spine, head, left thigh, left calf, right thigh, right calf, left upper arm, left
// forearm, right upper arm, right forearm; null when the kit refuses a part.
phys::System* CreateRagdollSystem(const RagdollDesc& desc);

// Bone k of the drawn figure is body RagdollBoneBody[k] of the system.
constexpr int32_t RagdollBoneBody[RAGDOLL_BODY_COUNT] = {0, 3, 5, 6, 4, 1, 2, 7, 8, 9, 10};

// Half the extents of the box of drawn bone k (body RagdollBoneBody[k]) in a
// figure of the given height, along the body's own axes: the drawn figure is
// made of these boxes.
void RagdollBoneHalfExtents(int32_t bone, float height, float out[3]);

// Draws one ragdoll from its eleven bone matrices (4 x 4, row-vector) for a team
// (the team of its soldier; 0 for a ragdoll without one).
using RagdollDrawer = void (*)(const float bones[RAGDOLL_BODY_COUNT][16], int32_t team);
extern RagdollDrawer PhysicsRagdollDrawer;
