/*
 * Carries a robot through its life: a record is built and copied into the pool, placed in the
 * world, worn down by damage, destroyed and spawned again. DamageRobot only lowers the values; the
 * tick sees energy 0 and calls DestroyRobot, which clears m_bInUse and stamps the death time that
 * the respawn delay is measured from. Vehicle calls in SpawnRobot and DestroyRobot wait until
 * PhysicsPassCount reaches PHYSICS_PASSES_BEFORE_DRAWING.
 */
#include "world/robot_life.h"

#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "city/terrain.h"
#include "physics/havok.h"
#include "world/debris.h"
#include "world/explosion.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/world_links.h"
#include "world/world_objects.h"

int32_t RobotRespawns = 0;
int32_t RobotFallReturns = 0;
int32_t RobotsDestroyed = 0;
int32_t RobotHitsTaken = 0;

float damageIndicator = 0.0f;
Vec3 damageSource{};

namespace {

// Rows of the robot model table that hold a chassis; row 6 has no model, hence the list instead of
// a range.
constexpr int32_t CHASSIS_KINDS[4] = {3, 4, 5, 7};
constexpr int32_t LIGHT_CHASSIS = 3;
constexpr int32_t TANK_CHASSIS = 4;
constexpr int32_t MACHINE_GUN = 17;
constexpr int32_t ROCKET_LAUNCHER = 18;
constexpr int32_t CANNON = 19;
constexpr float DEBRIS_RANGE = 300.0f;
constexpr float GIB_RANGE = 75.0f;

// Checks the index for the functions below: a bad one is logged and gives null, on which they
// return without touching the pool.
CRobot* Row(int32_t robot) {
    if (robot < 0 || robot >= WORLD_ROBOT_COUNT) {
        WriteLog("CGameWorld::[Robot %d is not a robot row]", robot);
        return nullptr;
    }
    return &g_world.m_robots[robot];
}

float CameraDistance(const Vec3& p) {
    const float* camera = WorldCameraPosition();
    // With no camera everything counts as far away, so DestroyRobot leaves out debris and gibs.
    if (!camera) return 1.0e9f;
    float dx = p.x + camera[0], dy = p.y + camera[1], dz = p.z + camera[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void FreeRobotPath(CRobot* r) {
    if (r->m_pPath) FreePath(r->m_pPath);
    // Pointer, state and node are reset together, so path following cannot meet a freed path.
    r->m_pPath = nullptr;
    r->m_iPathState = ROBOT_PATH_NONE;
    r->m_iPathNode = 0;
}

}  // namespace

void SetUpRobotRecord(int32_t robot, int32_t team) {
    if (!Row(robot)) return;
    CRobot record;
    const int32_t kind = CHASSIS_KINDS[std::rand() % 4];
    record.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel = kind;
    record.m_Parts[ROBOT_SLOT_CHASSIS].m_iState = 0;
    record.m_bInUse = 1;
    record.m_iTeam = int8_t(team);
    RobotPartSlot& weapon = record.m_Parts[ROBOT_SLOT_WEAPON];
    // The tank always carries the cannon; the other chassis get a rocket launcher or a machine gun
    // with equal chance.
    weapon.m_iModel = kind == TANK_CHASSIS ? CANNON : (std::rand() % 2 == 0 ? ROCKET_LAUNCHER : MACHINE_GUN);
    weapon.m_iState = 1;
    weapon.m_iPartParam = 1000;
    const int b = team == 0 ? 0 : 1;
    float x = TeamBasePositions[b][0] + (b == 0 ? -115.0f : -175.0f);
    float z = TeamBasePositions[b][2] + (b == 0 ? -95.0f : -90.0f);
    record.m_vPosition = Vec3{x, GetTerrainHeight(x, z) + 5.0f, z};
    record.m_vHome = record.m_vPosition;
    record.m_vRotation = Vec3{0.0f, 180.0f, 0.0f};
    record.m_vForward = Vec3{1.0f, 0.0f, 0.0f};
    // Path following multiplies this by 1.25, so the light chassis reaches a point from 6.875
    // units and the others from 2.625.
    record.m_fArrivalRadius = kind == LIGHT_CHASSIS ? 5.5f : 2.1f;
    record.m_fArmor = record.m_fEnergy = ROBOT_FULL_ENERGY;
    record.m_iFlares = ROBOT_START_FLARES;
    CopyRobotIntoPool(robot, record);
}

void PlaceRobots() {
    int32_t count = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
    for (int32_t n = 0; n < count; ++n) {
        CRobot& robot = g_world.m_robots[n];
        if (robot.m_bInUse) continue;  // its vehicle built it
        // The halves use integer division: with 5 robots, rows 0 and 1 join team 0 and rows 2 to 4
        // join team 1.
        SetUpRobotRecord(n, n + 1 > count / 2 ? 1 : 0);
        Vec3 open = FindOpenPointInWorld();
        // Only the position moves to the open point. The home stays at the base, where SpawnRobot
        // later returns the player's robot.
        robot.m_vPosition = Vec3{open.x, GetTerrainHeight(open.x, open.z) + 5.0f, open.z};
    }
    WriteLog("CGameWorld::[%d robots in the world]", count);
}

void SpawnRobot(int32_t index) {
    CRobot* robot = Row(index);
    if (!robot) return;
    // Must be counted before m_bInUse is set below: a robot still in use fell, one not in use
    // comes back from death.
    ++(robot->m_bInUse ? RobotFallReturns : RobotRespawns);
    float x = robot->m_vHome.x, z = robot->m_vHome.z;
    if (index != PlayerRobotIndex) {
        const int b = robot->m_iTeam == 1 ? 1 : 0;
        const float bx = TeamBasePositions[b][0], bz = TeamBasePositions[b][2];
        if (b == 0) {
            x = bx + (std::rand() % 2 == 0 ? -135.0f : -105.0f);
            // Gives 15 depths from -110 to +100 in steps of 15, so with two columns there are 30
            // spots per team and two robots can draw the same one.
            z = bz + 15.0f * float(std::rand() % 15) - 110.0f;
        } else {
            x = bx + (std::rand() % 2 == 0 ? -195.0f : -165.0f);
            z = bz + 15.0f * float(std::rand() % 15 - 7);
        }
    }
    robot->m_vPosition = Vec3{x, GetTerrainHeight(x, z) + 5.0f, z};
    if (PhysicsPassCount >= PHYSICS_PASSES_BEFORE_DRAWING) {
        CHavok::SetVehiclePosition(index, robot->m_vPosition.x, robot->m_vPosition.y, robot->m_vPosition.z);
        // A new life starts at rest: a robot put back from below the ground would
        // otherwise keep the speed it fell with and drop through the ground again.
        CHavok::StopVehicle(index);
    }
    // Score, team and parts are left alone and so survive the respawn.
    robot->m_fArmor = robot->m_fEnergy = ROBOT_FULL_ENERGY;
    robot->m_bInUse = 1;
    robot->m_iFlares = ROBOT_START_FLARES;
    robot->m_fThrottle = 0.0f;
    robot->m_vRotation = Vec3{};
    robot->m_vForward = Vec3{1.0f, 0.0f, 0.0f};
    // The old path began at the place the robot has just left.
    FreeRobotPath(robot);
}

void DestroyRobot(int32_t index) {
    CRobot* robot = Row(index);
    // A robot already out of use is ignored, so one death is not counted twice.
    if (!robot || !robot->m_bInUse) return;
    ++RobotsDestroyed;
    ++robot->m_iDeaths;
    robot->m_fArmor = robot->m_fEnergy = 0.0f;
    robot->m_bInUse = 0;
    if (PhysicsPassCount >= PHYSICS_PASSES_BEFORE_DRAWING) CHavok::StopVehicle(index);
    robot->m_fDeathTime = WorldNow();
    const Vec3 p = robot->m_vPosition;
    Explosion(&g_world, p.x, p.y, p.z, -1, 0.5f, 1, -1);
    const float distance = CameraDistance(p);
    // Effects thin out with distance: beyond 300 units only the explosion, within 300 also 15
    // pieces of debris, within 75 also 5 rigid bodies.
    if (distance > DEBRIS_RANGE) return;
    for (int k = 0; k < 15; ++k) {
        float vx = float(std::rand() % 30 - 15) * 0.05f;
        float vy = float(std::rand() % 20) * 0.05f;
        float vz = float(std::rand() % 30 - 15) * 0.05f;
        SpawnDebris(p.x, p.y, p.z, vx, vy, vz, ROBOT_DEBRIS_MODEL, std::rand());
    }
    if (distance > GIB_RANGE) return;
    for (int k = 0; k < 5; ++k) {
        float ix = float(std::rand() % 200 - 100);
        float iy = float(std::rand() % 100 + 200);
        float iz = float(std::rand() % 200 - 100);
        CHavok::AddRigidBody(ROBOT_GIB_MODEL, Vec3{ix, iy, iz}, p);
    }
}

bool DamageRobot(int32_t index, float amount, float sourceX, float sourceY, float sourceZ) {
    CRobot* robot = Row(index);
    if (!robot) return false;
    ++RobotHitsTaken;
    // Read before the subtraction, so only the hit that crosses to 0 returns true. From energy 30
    // a hit of 50 ends at 0 and returns true; the next hit returns false.
    const bool hadEnergy = robot->m_fEnergy > 0.0f;
    robot->m_fArmor -= amount;
    robot->m_fEnergy -= amount;
    if (index == PlayerRobotIndex) {
        damageIndicator = 0.75f;
        damageSource = Vec3{sourceX, sourceY, sourceZ};
    }
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > ROBOT_FULL_ENERGY ? ROBOT_FULL_ENERGY : v); };
    robot->m_fArmor = clamp(robot->m_fArmor);
    robot->m_fEnergy = clamp(robot->m_fEnergy);
    return hadEnergy && robot->m_fEnergy <= 0.0f;
}
