/*
 * Runs the per-frame life of the robots in play. RobotAITick brings back dead robots, refreshes
 * cell, heading and visibility, and then, unless the match is paused or held by a menu, settles
 * falls and deaths, lets script and path act, reads the vehicle back from physics and aims. The
 * script answers through the RobotScript functions, so a waypoint set during its call replaces the
 * path that FollowPath reads right after. Cells are refreshed before path work because
 * SetRobotWaypoint plans from the stored cell. PhysicsPassCount gates planning and AI and advances
 * once, at the end of the tick.
 */
#include "world/robot_ai.h"

#include <cmath>
#include <cstdlib>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/random_seed.h"
#include "city/terrain.h"
#include "city/walkability.h"
#include "physics/havok.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/picking.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"
#include "world/robot_weapons.h"
#include "world/world_links.h"
#include "world/world_objects.h"
#include "world/world_outputs.h"

int32_t VisibleRobotCount = 0;
double RobotTickTime = 0.0;
int32_t RobotPathPointsReached = 0;
int32_t RobotScriptCalls = 0;
// Replaceable, so driving answers can go somewhere other than the physics vehicle;
// RobotScriptDriverInput drops the input while this is null.
RobotDriverInputFn RobotDriverInput = CHavok::SetDriverInput;

namespace {

constexpr double DEGREES = 57.29578;
// SetRobotWaypoint matches the stop point with exact float equality, so a caller must pass these
// same three values. A point even slightly off is treated as a real destination.
constexpr float STOP_X = -99.0f, STOP_Y = 1.0f, STOP_Z = 2.001f;
// Counting ends at 1073741824, inside the range of int32_t, so a very long run cannot overflow the
// counter.
constexpr int32_t WARM_UP_CAP = 1 << 30;
constexpr int32_t HOVERCRAFT_MODEL = 7;
constexpr int32_t HEAVY_CHASSIS_MODEL = 5;
constexpr float DUST_COLOUR[4] = {0.7490196f, 0.6745098f, 0.4509804f, 0.3921569f};

// An even chance per call. The tick chains it: past the warm-up a computer-driven robot follows
// its path on about half the frames and calls the script on about a quarter (1/2 x 1/2).
bool Roll() { return (std::rand() & 1) != 0; }

// Height is left out, so the firing range is a circle on the ground: a target far above or below
// still counts as near.
float GroundDistance(const Vec3& a, const Vec3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// (1, 0, 0) through the chassis matrix, divided by w.
Vec3 ChassisForward(const CRobot& robot) {
    // Vectors are rows here, so (1, 0, 0, 1) times the matrix is row 0 plus the translation row 3.
    const Matrix4x4& m = robot.m_Parts[ROBOT_SLOT_CHASSIS].m_mLocal;
    float w = m.m[0][3] + m.m[3][3];
    if (w == 0.0f) w = 1.0f;
    return Vec3{(m.m[0][0] + m.m[3][0]) / w, (m.m[0][1] + m.m[3][1]) / w, (m.m[0][2] + m.m[3][2]) / w};
}

Vec3 Normalised(Vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of turning into NaN, as happens with the ground
    // direction of a chassis that points straight up.
    if (length <= 0.0f) return v;
    return Vec3{v.x / length, v.y / length, v.z / length};
}

void UpdateCell(CRobot* robot) {
    int32_t cx = RobotCellOf(robot->m_vPosition.x), cz = RobotCellOf(robot->m_vPosition.z);
    // Each axis keeps its own previous value and replaces it only on a change, so standing still
    // in a cell does not erase where the robot came from. SetRobotWaypoint relies on that pair.
    if (cx != robot->m_iCellX) {
        robot->m_iPrevCellX = robot->m_iCellX;
        robot->m_iCellX = cx;
    }
    if (cz != robot->m_iCellZ) {
        robot->m_iPrevCellZ = robot->m_iCellZ;
        robot->m_iCellZ = cz;
    }
}

void UpdateHeading(CRobot* robot) {
    // The chassis matrix dates from an earlier read-back, because CHavok::UpdateVehicle runs later
    // in the tick.
    Vec3 forward = ChassisForward(*robot);
    robot->m_vForward = Normalised(Vec3{forward.x, 0.0f, forward.z});
    robot->m_vForward3D = Normalised(forward);
    // Forward along +X gives atan2(1, 0) = 90 degrees and so heading 0; forward along +Z gives 0
    // and so heading 90. Values span -90 .. 270.
    robot->m_vRotation.y = float(90.0 - std::atan2(robot->m_vForward.x, robot->m_vForward.z) * DEGREES);
}

void UpdateVisibility(CRobot* robot, uint8_t menu) {
    const float* stored = WorldCameraPosition();
    const Vec3& p = robot->m_vPosition;
    if (stored) {
        // The stored camera position is negated, so adding it yields the offset from camera to
        // robot.
        float dx = p.x + stored[0], dy = p.y + stored[1], dz = p.z + stored[2];
        robot->m_fCameraDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    } else {
        // Without a camera the distance is 0, which passes the range checks below and leaves the
        // decision to the view test.
        robot->m_fCameraDistance = 0.0f;
    }
    // Cleared before the early return, so a robot out of range or behind a menu does not keep last
    // frame's flag.
    robot->m_bVisible = 0;
    if (robot->m_fCameraDistance >= ROBOT_VISIBLE_RANGE || menu) return;
    // The view test takes a ground range: in front of the camera, within the
    // range a robot is seen at.
    robot->m_bVisible = IsPointInView(p.x, p.y, p.z, -1.0f, ROBOT_VISIBLE_RANGE);
    // Inside a base a robot is shown only from close by: at 400 units it is hidden there, while on
    // open ground it stays visible.
    if (GetBaseAtPoint(p.x, p.z) != -1 && robot->m_fCameraDistance > ROBOT_BASE_HIDDEN_RANGE) robot->m_bVisible = 0;
    if (robot->m_bVisible) ++VisibleRobotCount;
}

float WaypointAngle(const CRobot& robot) {
    const GridPath* path = robot.m_pPath;
    if (!path || robot.m_iPathNode >= path->pointCount) return 0.0f;
    // The angle aims at the path's last point, not the current one. Points are numbered 1 ..
    // pointCount, so pointCount itself is a valid index. A goal towards +Z seen by a robot facing
    // +X gives 90.
    const Vec3& goal = path->worldPoints[size_t(path->pointCount)];
    Vec3 d = Normalised(Vec3{goal.x - robot.m_vPosition.x, 0.0f, goal.z - robot.m_vPosition.z});
    Vec3 f = Normalised(Vec3{robot.m_vForward.x, 0.0f, robot.m_vForward.z});
    return float((std::atan2(d.z, d.x) - std::atan2(f.z, f.x)) * DEGREES);
}

bool RobotScriptReady() { return g_worldOutputs.robotScriptReady && g_worldOutputs.robotScriptReady(); }

void CallScript(int32_t index, const CRobot& robot) {
    const bool hasPath = robot.m_pPath != nullptr;
    ++RobotScriptCalls;
    if (!g_worldOutputs.callRobotScript) return;
    // Without a path the script receives node -1 and count 0, which sets that case apart from a
    // path in progress.
    g_worldOutputs.callRobotScript(index, hasPath ? double(robot.m_iPathNode) : -1.0,
                                   hasPath ? double(robot.m_pPath->pointCount) : 0.0, double(robot.m_iTarget),
                                   double(WaypointAngle(robot)));
}

// The furthest point from the current one on that lies within the robot's reach,
// or -1. The script steers towards the path's last point, so a robot may pass a
// later point without touching the current one: the points it skipped then count
// as passed, and it never chases a point left behind for the rest of its life.
int32_t FurthestPointInReach(const CRobot& robot, const GridPath& path) {
    const float reach = 1.25f * robot.m_fArrivalRadius;
    const float reachSquared = reach * reach;
    // Searching from the end down to the current node makes the first hit the furthest one. With
    // an arrival radius of 2.1 the reach is 2.625 units; squared lengths spare a root per point.
    for (int32_t k = path.pointCount; k >= robot.m_iPathNode; --k) {
        const Vec3& point = path.worldPoints[size_t(k)];
        const float dx = robot.m_vPosition.x - point.x, dz = robot.m_vPosition.z - point.z;
        if (dx * dx + dz * dz <= reachSquared) return k;
    }
    return -1;
}

// True when the robot reached the last point of its path (the path is then cleared).
bool FollowPath(CRobot* robot) {
    GridPath* path = robot->m_pPath;
    if (!path || path->pointCount < 1) return false;
    if (robot->m_iPathNode < 0 || robot->m_iPathNode > path->pointCount) return false;
    const int32_t reached = FurthestPointInReach(*robot, *path);
    if (reached < 0) return false;
    ++RobotPathPointsReached;
    if (reached == path->pointCount) {
        // The stop point frees the path, so the local pointer must not be used after this call.
        SetRobotWaypoint(robot, STOP_X, STOP_Y, STOP_Z);
        return true;
    }
    // Skipped points count as passed: with node 2 of 6 and point 4 in reach, the next node is 5.
    robot->m_iPathNode = reached + 1;
    return false;
}

void EmitDust(const CRobot& robot, bool quarterSecond) {
    auto random = [] { return CosmeticRandom(); };
    const int32_t chassis = robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel;
    // The hovercraft has no wheel contacts to test, so it throws four particles on every call,
    // whatever its speed, spread up to 5.8 units around its centre.
    if (chassis == HOVERCRAFT_MODEL) {
        for (int k = 0; k < 4; ++k) {
            ParticleDesc p{};
            p.kind = 6;
            for (int c = 0; c < 4; ++c) p.colour[c] = DUST_COLOUR[c];
            p.position[0] = robot.m_vPosition.x + float(random() % 100 - 50) / 50.0f * 5.8f;
            p.position[1] = robot.m_vPosition.y - 3.5f;
            p.position[2] = robot.m_vPosition.z + float(random() % 100 - 50) / 50.0f * 5.8f;
            p.velocity[0] = float(random() % 50 - 26) * -2.5f;
            p.velocity[1] = float(random() % 50) * 0.5f;
            p.velocity[2] = float(random() % 50 - 25) * -2.5f;
            p.fade = 0.15f;
            p.size = 1.0f;
            EmitWorldParticle(p);
        }
        return;
    }
    // Wheel dust appears only on the 250 ms mark and only while the robot really moves, in either
    // direction.
    if (!quarterSecond || std::fabs(robot.m_fSpeed) < 1.0f) return;
    const int wheels = chassis == HEAVY_CHASSIS_MODEL ? 6 : 4;
    // Each wheel on the ground throws dust with a chance of 1/2 near the camera and 1/3 from 50
    // units on.
    const int chance = robot.m_fCameraDistance >= 50.0f ? 3 : 2;
    // Falls from 1 at rest to 0 at speed 75 and above. At 37.5 it is 0.5, giving a fade of 0.09
    // and sizes from 1.0 to 1.5.
    float f = 1.0f - std::fmin(1.0f, robot.m_fSpeed / 75.0f);
    if (f < 0.0f) f = 0.0f;
    for (int w = 0; w < wheels; ++w) {
        if (!robot.m_bWheelContact[w] || random() % chance != 0) continue;
        ParticleDesc p{};
        p.kind = 6;
        for (int c = 0; c < 4; ++c) p.colour[c] = DUST_COLOUR[c];
        for (int a = 0; a < 3; ++a) p.position[a] = robot.m_mWheels[w].m[3][a] + float(random() % 100 - 50) * 0.008f;
        p.velocity[0] = float(random() % 50 - 26) * -0.5f;
        p.velocity[1] = float(random() % 50) * 1.5f;
        p.velocity[2] = float(random() % 50 - 25) * -0.5f;
        p.fade = 0.15f * f + 0.015f;
        // The added 1 keeps the divisor of the remainder above zero when f is 0.
        p.size = 1.0f + float(random() % (1 + int(100.0f * f))) / 100.0f;
        EmitWorldParticle(p);
    }
}

void AimAndFire(int32_t index, CRobot* robot) {
    for (int32_t slot = ROBOT_SLOT_CHASSIS; slot <= ROBOT_SLOT_WEAPON; ++slot) {
        if (!Roll()) continue;
        // Nine times in ten the target is searched afresh; otherwise the old one is kept, which is
        // why the index is checked before it is used.
        if (std::rand() % 10 != 0) {
            robot->m_iTarget = FindNearestEnemyRobot(robot->m_iTeam, index, robot->m_vPosition.x, robot->m_vPosition.y,
                                                     robot->m_vPosition.z);
        }
        // A target outside the pool (a record copied in from elsewhere) counts as none.
        if (robot->m_iTarget < 0 || robot->m_iTarget >= WORLD_ROBOT_COUNT) robot->m_iTarget = ROBOT_NO_TARGET;
        if (robot->m_iTarget == ROBOT_NO_TARGET) {
            // Printed once per loss of target; the flag drops back to 0 as soon as one is found.
            if (!robot->m_bNoTargetTold) ConsolePrint(WorldConsole(), "No Target for robot %d", index);
            robot->m_bNoTargetTold = 1;
            continue;
        }
        robot->m_bNoTargetTold = 0;
        const CRobot& target = g_world.m_robots[robot->m_iTarget];
        RobotPartSlot& part = robot->m_Parts[slot];
        // Scatters the elevation between -10 and 4 degrees.
        part.m_fPitch = float(std::rand() % 15 - 10);
        const Vec3 forward = ChassisForward(*robot);
        part.m_fYaw = float(
            (std::atan2(robot->m_vPosition.x - target.m_vPosition.x, robot->m_vPosition.z - target.m_vPosition.z) -
             std::atan2(forward.x, forward.z)) *
            DEGREES);
        part.m_fRoll = 0.0f;
        if (GroundDistance(robot->m_vPosition, target.m_vPosition) >= ROBOT_FIRE_RANGE) continue;
        const int32_t model = part.m_iModel;
        if (model == MACHINE_GUN_MODEL) {
            // Together with the even chance above this is about 1 use in 20 ticks; for rocket
            // launcher and cannon it is 1 in 120. At 60 ticks a second that means about three a
            // second and one every two seconds.
            if (std::rand() % 10 == 0) UsePart(slot, robot);
        } else if (model == ROCKET_LAUNCHER_MODEL || model == CANNON_MODEL) {
            if (std::rand() % 60 == 0) UsePart(slot, robot);
        }
    }
}

}  // namespace

bool RobotScriptVehicleInSlot(int32_t slot) { return slot >= 0 && slot < RobotCount; }

void RobotScriptDriverInput(int32_t slot, float steering, float throttle, bool handBrake, bool reverse) {
    if (RobotDriverInput) RobotDriverInput(slot, steering, throttle, handBrake ? 1 : 0, reverse ? 1 : 0);
}

float RobotScriptGroundHeight(float x, float z) { return GetTerrainHeight(x, z); }

// The index comes from the script, so one outside the pool is ignored. This may run in the middle
// of the tick, within CallScript.
void RobotScriptWaypoint(int32_t robot, float x, float y, float z) {
    if (robot < 0 || robot >= WORLD_ROBOT_COUNT) return;
    SetRobotWaypoint(&g_world.m_robots[robot], x, y, z);
}

int32_t RobotCellOf(float coordinate) {
    // Cells are 8 units wide with coordinate 0 in cell 256: 20 gives 2.5 + 256.5 = 259. Points off
    // the grid are clamped to its edge cells, so the result can index the grid directly.
    int32_t cell = int32_t(coordinate * 0.125f + 256.0f + 0.5f);
    if (cell < 0) return 0;
    if (cell > WALKABILITY_SIZE - 1) return WALKABILITY_SIZE - 1;
    return cell;
}

void CountWarmUpFrame() {
    if (WorldMenuHold()) return;
    if (PhysicsPassCount < WARM_UP_CAP) ++PhysicsPassCount;
}

int32_t FindNearestEnemyRobot(int32_t team, int32_t self, float x, float y, float z) {
    // Also the search limit: an enemy 9999 units away or further is not found.
    float best = 9999.0f;
    int32_t found = -1;
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
        const CRobot& r = g_world.m_robots[i];
        if (!r.m_bInUse || i == self || r.m_iTeam == team) continue;
        float dx = r.m_vPosition.x - x, dy = r.m_vPosition.y - y, dz = r.m_vPosition.z - z;
        float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

void SetRobotWaypoint(CRobot* robot, float x, float y, float z) {
    if (!robot) return;
    // The old path goes first, so every early return below leaves the robot with no path rather
    // than a stale one.
    if (robot->m_pPath) FreePath(robot->m_pPath);
    robot->m_pPath = nullptr;
    robot->m_iPathState = ROBOT_PATH_NONE;
    robot->m_iPathNode = 0;
    if (x == STOP_X && y == STOP_Y && z == STOP_Z) return;
    // Paths wait for the first frame after the world (and its terrain) was built.
    if (PhysicsPassCount <= 0 || !CityWalkability) return;
    const int32_t cx = RobotCellOf(x), cz = RobotCellOf(z);
    // A goal in the robot's own cell needs no path.
    if (cx == robot->m_iCellX && cz == robot->m_iCellZ) return;
    uint8_t* cells = CityWalkability->cells;
    if (WalkabilityBlocked(cells[cx * WALKABILITY_SIZE + cz])) return;
    // The cell just left is closed during the search, so the robot never plans back through it.
    const int32_t prevX = robot->m_iPrevCellX, prevZ = robot->m_iPrevCellZ;
    const bool prevValid = prevX >= 0 && prevX < WALKABILITY_SIZE && prevZ >= 0 && prevZ < WALKABILITY_SIZE;
    uint8_t saved = prevValid ? cells[prevX * WALKABILITY_SIZE + prevZ] : 0;
    if (prevValid) cells[prevX * WALKABILITY_SIZE + prevZ] = BLOCKED;
    GridPath* path = CreatePath(PATH_OWNER_ROBOT, robot->m_vPosition, Vec3{x, y, z},
                                Vec2{float(robot->m_iCellX), float(robot->m_iCellZ)}, Vec2{float(cx), float(cz)});
    // The grid is shared by all robots, so the cell must be restored before the failure return;
    // otherwise it would stay blocked for everyone.
    if (prevValid) cells[prevX * WALKABILITY_SIZE + prevZ] = saved;
    if (!path) return;
    robot->m_pPath = path;
    robot->m_iPathState = ROBOT_PATH_FOLLOWING;
    // Following starts at point 1, the first of the points numbered up to pointCount.
    robot->m_iPathNode = 1;
}

void RobotAITick() {
    VisibleRobotCount = 0;
    const double now = WorldNow();
    bool quarterSecond = false;
    if (now - RobotTickTime > ROBOT_TICK_MARK_MS) {
        // Set to now rather than advanced by 250, so one long frame yields a single mark and no
        // burst to catch up.
        RobotTickTime = now;
        quarterSecond = true;
    }
    const uint8_t menu = WorldMenuHold();
    const uint8_t paused = WorldPaused();
    const float frameFactor = WorldFrameFactor();
    // Capped at the pool size so the loop cannot run past the array.
    const int32_t count = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
    for (int32_t i = 0; i < count; ++i) {
        CRobot* robot = &g_world.m_robots[i];
        if (!robot->m_bInUse) {
            // A cleared row (no chassis) stays out of the game; a destroyed robot returns after the delay,
            // but not while a menu holds the world (the main menu, the in-game menu).
            if (!menu && robot->m_Parts[ROBOT_SLOT_CHASSIS].m_iModel >= 0 &&
                now - robot->m_fDeathTime >= ConsoleVariables[GV_RESPAWN_DELAY].value) {
                SpawnRobot(i);
            }
            continue;
        }
        UpdateCell(robot);
        UpdateHeading(robot);
        // These three run even while paused, which keeps the distance and visibility right for
        // drawing a halted match.
        UpdateVisibility(robot, menu);
        // Paused or held by a menu, the match stands still: no fall, death, steering, read-back or fire.
        if (paused || menu) continue;
        // SpawnRobot also refills the energy, so the death check below passes and the robot goes
        // on with this tick from its new place.
        if (robot->m_vPosition.y <= ROBOT_FALL_LIMIT) SpawnRobot(i);
        if (robot->m_fEnergy <= 0.0f) {
            DestroyRobot(i);
            continue;
        }
        // Cleared before the path step, so a robot that leaves the loop there is not marked as
        // posed this frame.
        robot->m_bPhysicsPosed = 0;
        const bool player = i == PlayerRobotIndex;
        // The coin flip comes last, so random numbers are drawn only for robots that may act.
        if (PhysicsPassCount > ROBOT_AI_WARM_UP && !player &&
            RobotModelKind(robot->m_Parts[ROBOT_SLOT_CHASSIS].m_iModel) == ROBOT_KIND_CHASSIS && Roll()) {
            if (Roll() && RobotScriptReady()) CallScript(i, *robot);
            // On the frame a path ends, the read-back, track scroll and aiming are skipped for
            // this robot.
            if (FollowPath(robot)) continue;
        }
        CHavok::UpdateVehicle(robot);
        robot->m_fTrackScroll[0] -= robot->m_fSpeed * 0.5f * frameFactor;
        robot->m_fTrackScroll[1] -= robot->m_fSpeed * 0.5f * frameFactor;
        if (player && GetBaseAtPoint(robot->m_vPosition.x, robot->m_vPosition.z) == -1) {
            EmitDust(*robot, quarterSecond);
        }
        if (!player) AimAndFire(i, robot);
    }
    // Outside the loop, so every robot of one tick is judged against the same count.
    CountWarmUpFrame();
}
