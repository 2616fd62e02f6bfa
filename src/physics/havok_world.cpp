// The physics world's life: start-up, the per-frame step, reset, gravity, the
// kit's messages and shutdown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/engine_core.h"
#include "base/log.h"
#include "city/height_grid.h"
#include "physics/havok.h"
#include "physics/model_collision.h"
#include "physics/ragdolls.h"
#include "physics/static_collision.h"
#include "physics/terrain_body.h"
#include "platform/physkit/messages.h"
#include "world/robot.h"

namespace {

constexpr float MIN_FRAMES_PER_SECOND = 15.0f;
constexpr float SUBSTEP_LENGTH = 1.0f / 60.0f;
// Twice the kit's default: at 10 passes a ragdoll's limb, 0.13 thick and a sixth
// of the pelvis's weight, is now and then pressed through the ground as it lands.
constexpr int SOLVER_ITERATIONS = 20;
constexpr float SHORTEST_STEP = 0.00001f;
constexpr float LONGEST_STEP = 1.0f;

phys::World* g_world = nullptr;
StaticCollisionFiller g_staticCollisionFiller = AddWorldStaticCollision;

void ForwardKitMessage(const char* text, void* user) { CHavok::OnHavokMessage(text, user); }

// Frees every row of the loose-body ring: a body still in the world leaves it,
// then the row's own reference goes.
void ReleaseRigidBodySlots() {
    for (RigidBodySlot& slot : RigidBodySlots) {
        if (slot.body) {
            if (g_world && slot.body->GetWorld() == g_world) {
                g_world->RemoveBody(slot.body);
            }
            slot.body->RemoveReference();
        }
        slot.body = nullptr;
        slot.modelIndex = -1;
    }
}

// The world dropped a body that left the cube: the ring forgets it.
void OnBodyRemoved(void* user, phys::Body* body) {
    for (RigidBodySlot& slot : RigidBodySlots) {
        if (slot.body == body) {
            WriteLog("CHavok::[Loose body of model %d left the world]", slot.modelIndex);
            slot.body->RemoveReference();
            slot.body = nullptr;
            slot.modelIndex = -1;
        }
    }
}

}  // namespace

int32_t PhysicsPassCount = 0;
const HeightGrid* PhysicsHeightGrid = &g_heightGrid;
int32_t PhysicsRobotCount = -1;

void SetStaticCollisionFiller(StaticCollisionFiller filler) {
    g_staticCollisionFiller = filler ? filler : AddWorldStaticCollision;
}

float PhysicsStepLength(int32_t framesPerSecond) {
    // No frames counted yet: one substep, rather than a 1/15 s step that would run
    // the world several times too fast during the first second.
    if (framesPerSecond <= 0) {
        return SUBSTEP_LENGTH;
    }
    float dt = 1.0f / std::max(static_cast<float>(framesPerSecond), MIN_FRAMES_PER_SECOND);
    if (dt >= LONGEST_STEP) {
        dt = LONGEST_STEP;
    }
    if (dt <= SHORTEST_STEP) {
        dt = SHORTEST_STEP;
    }
    return dt;
}

phys::World* CHavok::World() { return g_world; }

void CHavok::Initialize() {
    if (g_world) {
        WriteLog("CHavok::[Physics already initialised]");
        return;
    }
    ConsolePrint(&g_engineCore.m_console, "Initializing Havok Physics...");
    WriteLog("CHavok::[Initialize the base system including memory system]");
    phys::SetMessageHandler(ForwardKitMessage, nullptr);
    // The kit allocates from the ordinary heap and steps on the calling thread;
    // these lines keep the start-up log as it always read.
    WriteLog("CHavok::[Initializing a 3MB stack]");
    WriteLog("CHavok::[Get the number of physical threads available on the system]");
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, PHYSICS_MAX_THREADS);
    WriteLog("CHavok::[Total number of threads used = %d]", threads);

    phys::WorldDesc desc;
    desc.gravity = Vec3{0.0f, PHYSICS_GRAVITY_Y, 0.0f};
    desc.halfSize = PHYSICS_WORLD_HALF_SIZE;
    desc.maxSubstep = SUBSTEP_LENGTH;
    desc.deactivation = false;
    desc.solverIterations = SOLVER_ITERATIONS;
    g_world = phys::CreateWorld(desc);
    if (!g_world) {
        WriteLog("CHavok::[The physics world could not be created]");
        return;
    }
    g_world->SetBodyRemovedCallback(OnBodyRemoved, nullptr);
    ReleaseVehicles();
    ReleaseRagdolls();
    for (RigidBodySlot& slot : RigidBodySlots) {
        slot = RigidBodySlot{nullptr, -1};
    }
    NextRigidBodySlot = 0;
    PhysicsPassCount = 0;
    ConsolePrint(&g_engineCore.m_console, "CHavok::[Setup Complete, Visual debugger started!]");
}

void CHavok::Step() {
    if (g_world) {
        g_world->Step(PhysicsStepLength(g_engineCore.m_fps));
        UpdateRagdolls();
    }
}

void CHavok::Shutdown() {
    if (!g_world) {
        return;
    }
    ConsolePrint(&g_engineCore.m_console, "Shutting down Havok Physics...");
    g_world->MarkForWrite();
    ReleaseRigidBodySlots();
    ReleaseVehicles();
    ReleaseRagdolls();
    g_world->RemoveAll();
    ReleaseShapeCaches();
    g_world->UnmarkForWrite();
    g_world->RemoveReference();
    g_world = nullptr;
    phys::SetMessageHandler(nullptr, nullptr);
}

void CHavok::CreateWorld() {
    if (!g_world) {
        WriteLog("CHavok::[No physics world to create]");
        return;
    }
    PhysicsPassCount = 0;
    ConsolePrint(&g_engineCore.m_console, "CHavok::[Creating World...]");
    ReleaseRigidBodySlots();
    NextRigidBodySlot = 0;
    if (PhysicsHeightGrid) {
        AddTerrainBody(*PhysicsHeightGrid);
    } else {
        WriteLog("CHavok::[No height grid: the world has no ground]");
    }
    ConsolePrint(&g_engineCore.m_console, "CHavokPhysics::[Adding static collision geometry...]");
    g_staticCollisionFiller();
    AddRobotVehicles(PhysicsRobotCount >= 0 ? PhysicsRobotCount : RobotCount);
}

void CHavok::ResetWorld() {
    if (!g_world) {
        WriteLog("CHavok::[No physics world to reset]");
        return;
    }
    PhysicsPassCount = 0;
    g_world->MarkForWrite();
    // The rings' and slots' references go first so no row keeps a body the world
    // has let go, and no vehicle of the old world is read back or removed twice.
    ReleaseRigidBodySlots();
    ReleaseVehicles();
    ReleaseRagdolls();
    g_world->RemoveAll();
    CreateWorld();
    g_world->UnmarkForWrite();
}

void CHavok::SetGravity(float y) {
    if (!g_world) {
        WriteLog("CHavok::[No physics world for gravity]");
        return;
    }
    if (!std::isfinite(y)) {
        WriteLog("CHavok::[Gravity %f refused]", y);
        return;
    }
    g_world->MarkForWrite();
    g_world->SetGravity(Vec3{0.0f, y, 0.0f});
    g_world->UnmarkForWrite();
}

void CHavok::OnHavokMessage(const char* text, void* object) {
    if (!text || strnlen(text, 3) < 3) {
        return;
    }
    char line[CONSOLE_LINE_LENGTH - 32];
    std::snprintf(line, sizeof(line), "%s", text);
    for (char* c = line; *c; ++c) {
        if (*c == '\n') {
            *c = ' ';
        }
    }
    ConsolePrint(&g_engineCore.m_console, "Havok Message - (%s)", line);
}
