/*
 * Runs two armies of foot soldiers kept in g_world.m_infantry, team 0 in the first half of the
 * active records and team 1 in the second. UpdateInfantry drives them: it lays out the formation
 * once, then, whenever enough time has passed, takes each soldier through run-over, targeting,
 * firing and marching. That order matters, because a soldier run over drops out before acting, and
 * a shot is aimed at the target just chosen. Battle rolls use InfantryRandom; cue variants, rolled
 * only near the camera, use CosmeticRandom, so the camera does not change how many battle rolls
 * are drawn.
 */
#include "world/infantry.h"

#include <cmath>
#include <cstdio>

#include "base/console_variables.h"
#include "base/log.h"
#include "base/random_seed.h"
#include "city/terrain.h"
#include "physics/havok.h"
#include "world/game_world.h"
#include "world/infantry_heading.h"
#include "world/projectiles.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

// May hold any value; the code reads it through ActiveInfantryCount, which clamps it to the
// records that exist.
int32_t InfantryCount = INFANTRY_RECORD_COUNT;
// While this is 0, the next update lays out the whole formation again.
uint8_t InfantryPlaced = 0;
// World time of the last battle step. It starts at 0, so the first elapsed time can be huge and
// relies on the cap in UpdateInfantry.
double InfantryUpdateTime = 0.0;
double InfantryAnimTime = 0.0;
double InfantryWalkFrame = 10.0;

namespace {

constexpr float LASER_CUE_RANGE = 150.0f;
constexpr float DEATH_CUE_RANGE = 100.0f;
constexpr float RUN_OVER_PUSH = 90.0f;
constexpr float RUN_OVER_LIFT = 20.0f;
constexpr float RUN_OVER_FULL_SPEED = 100.0f;
constexpr float LASER_SPREAD = 0.05f;

bool Alive(const InfantryRecord& soldier) {
    return soldier.m_iState != INFANTRY_DEAD && soldier.m_iState != INFANTRY_RAGDOLL &&
           soldier.m_iState != INFANTRY_GIBBED;
}

// Distance from the camera's world position; a huge value without a camera.
float CameraDistance(const float at[3]) {
    const float* camera = WorldCameraPosition();
    // Far beyond both cue ranges, so without a camera no cue is played.
    if (!camera) return 1.0e9f;
    // The camera is added, not subtracted: the result is a distance only for a camera vector
    // stored with its signs reversed.
    float dx = at[0] + camera[0], dy = at[1] + camera[1], dz = at[2] + camera[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void PlayCue(const char* name, const float at[3]) { PlayWorldCue(name, at[0], at[1], at[2]); }

// The first and one-past-last record of a team's half.
void TeamHalf(int32_t team, int32_t count, int32_t* first, int32_t* end) {
    // With an odd count team 1 gets the extra record: 7 soldiers split into 0 to 2 and 3 to 6.
    // PlaceInfantry divides the teams the same way, and the two must agree.
    const int32_t half = count / 2;
    *first = team == 0 ? 0 : half;
    *end = team == 0 ? half : count;
}

// The robots that take part in one update's run-over test. Every robot in play
// takes part, whatever the camera sees, so the battle does not depend on the
// view; each robot other than the player's takes part in two updates of three.
// Their positions are copied side by side once per update, for the quick test
// of whether any of them stands near a soldier; nothing in the update moves a robot.
struct RunOverRobots {
    int32_t count = 0;
    int32_t index[WORLD_ROBOT_COUNT];
    float x[WORLD_ROBOT_COUNT], y[WORLD_ROBOT_COUNT], z[WORLD_ROBOT_COUNT];
};

RunOverRobots ChooseRunOverRobots() {
    RunOverRobots robots;
    for (int32_t r = 0; r < WORLD_ROBOT_COUNT; ++r) {
        const CRobot& robot = g_world.m_robots[r];
        if (!robot.m_bInUse) continue;
        // The player's robot is accepted before the roll and an unused slot is skipped before it,
        // so neither draws a random number. Changing the order of these tests would shift every
        // later battle roll.
        if (r == PlayerRobotIndex || InfantryRandom() % 3 != 0) {
            robots.index[robots.count] = r;
            robots.x[robots.count] = robot.m_vPosition.x;
            robots.y[robots.count] = robot.m_vPosition.y;
            robots.z[robots.count] = robot.m_vPosition.z;
            ++robots.count;
        }
    }
    return robots;
}

// True when some robot is not plainly out of halting range of the soldier. The
// range is a little wider than the run-over's own test, so rounding never hides
// a robot that test would find, and a position that is not a number counts as
// near, as it does there. Most soldiers have no robot near, and this loop over
// all robots side by side is all they cost.
bool AnyRobotNear(const InfantryRecord& soldier, const RunOverRobots& robots) {
    constexpr float NEAR2 = INFANTRY_HALT_RANGE * INFANTRY_HALT_RANGE * 1.01f;
    const float sx = soldier.m_vPosition[0], sy = soldier.m_vPosition[1], sz = soldier.m_vPosition[2];
    int32_t near = 0;
    for (int32_t k = 0; k < robots.count; ++k) {
        const float dx = robots.x[k] - sx, dy = robots.y[k] - sy, dz = robots.z[k] - sz;
        const float d2 = dx * dx + dy * dy + dz * dz;
        near |= d2 >= NEAR2 ? 0 : 1;
    }
    return near != 0;
}

// Robots near a soldier halt it and, closer still, run it over.
void RunOver(int32_t index, const RunOverRobots& robots) {
    InfantryRecord& soldier = g_world.m_infantry[index];
    if (!AnyRobotNear(soldier, robots)) return;
    for (int32_t k = 0; k < robots.count; ++k) {
        // Checked again for each robot, because an earlier one in this loop may have killed the
        // soldier. This keeps one soldier from being killed twice and scoring twice.
        if (!Alive(soldier) || !soldier.m_bSeen) return;
        const int32_t r = robots.index[k];
        const CRobot& robot = g_world.m_robots[r];
        const float dx = robot.m_vPosition.x - soldier.m_vPosition[0];
        const float dy = robot.m_vPosition.y - soldier.m_vPosition[1];
        const float dz = robot.m_vPosition.z - soldier.m_vPosition[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 >= INFANTRY_HALT_RANGE * INFANTRY_HALT_RANGE) continue;
        // A halted soldier stops marching, since Advance moves only advancing ones, but it still
        // counts as alive and goes on aiming and firing. No step of the update sets it back to
        // advancing.
        if (soldier.m_iState == INFANTRY_ADVANCING) soldier.m_iState = INFANTRY_HALTED;
        const float reach = RobotSlotModel(robot, ROBOT_SLOT_CHASSIS) == HOVERCRAFT_CHASSIS_MODEL
                                ? INFANTRY_RUN_OVER_RANGE_HOVER
                                : INFANTRY_RUN_OVER_RANGE;
        if (d2 >= reach * reach) continue;
        // A robot also runs over soldiers of its own team, but earns no point for them.
        if (robot.m_iTeam != soldier.m_iTeam) g_world.m_robots[r].m_iPoints += 1;
        // The push grows with speed up to full strength at 100. At speed 50 with forward (0, 0, 1)
        // the soldier gets (0, 10, 45); a robot standing still kills without any push.
        float speed = robot.m_fSpeed / RUN_OVER_FULL_SPEED;
        if (speed > 1.0f) speed = 1.0f;
        const Vec3& forward = robot.m_vForward3D;
        KillInfantry(index, 1, 0, forward.x * RUN_OVER_PUSH * speed,
                     (forward.y * RUN_OVER_PUSH + RUN_OVER_LIFT) * speed, forward.z * RUN_OVER_PUSH * speed);
    }
}

void ChooseTargetAndFace(int32_t index, int32_t half) {
    InfantryRecord& soldier = g_world.m_infantry[index];
    if (half <= 0) return;  // one army is empty: nobody to face
    // Also guards the modulo below against zero.
    if (soldier.m_iTarget < 0 || soldier.m_iTarget >= ActiveInfantryCount() ||
        !Alive(g_world.m_infantry[soldier.m_iTarget])) {
        // Picks from the other army's half: with half = 50, team 0 draws 50 to 99 and team 1 draws
        // 0 to 49. The pick may be a dead soldier; it is then faced for this step, and the test
        // above replaces it on the next.
        const int32_t pick = soldier.m_iTeam == 0 ? half + InfantryRandom() % half : InfantryRandom() % half;
        soldier.m_iTarget = static_cast<int16_t>(pick);
    }
    const InfantryRecord& target = g_world.m_infantry[soldier.m_iTarget];
    const float dx = target.m_vPosition[0] - soldier.m_vPosition[0];
    const float dz = target.m_vPosition[2] - soldier.m_vPosition[2];
    soldier.m_fHeading = static_cast<float>(HeadingTowardFrom(soldier.m_fHeading, dx, dz));
}

void MaybeFire(int32_t index, int32_t half) {
    InfantryRecord& soldier = g_world.m_infantry[index];
    if (PhysicsPassCount < PHYSICS_PASSES_BEFORE_DRAWING || half <= 0) return;
    // The chance per soldier falls as the armies grow, which limits the total fire. With half = 50
    // each soldier fires on about one step in 150, and an army averages fewer than one shot a step
    // whatever its size.
    if (InfantryRandom() % (half + 100) != 0) return;
    if (soldier.m_iTarget < 0) return;
    const InfantryRecord& target = g_world.m_infantry[soldier.m_iTarget];
    float dx = target.m_vPosition[0] - soldier.m_vPosition[0];
    float dz = target.m_vPosition[2] - soldier.m_vPosition[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    // When both stand on the same spot there is no direction to scale, and the shot goes where the
    // spread sends it.
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    }
    // Each roll gives -50 to 49, so the spread runs from -0.05 to 0.049. The aim is level: sy is
    // the whole vertical part, and the target's height is ignored.
    const float sx = static_cast<float>(InfantryRandom() % 100 - 50) / 50.0f * LASER_SPREAD;
    const float sy = static_cast<float>(InfantryRandom() % 100 - 50) / 50.0f * LASER_SPREAD;
    const float sz = static_cast<float>(InfantryRandom() % 100 - 50) / 50.0f * LASER_SPREAD;
    const int32_t kind = soldier.m_iTeam == 0 ? PROJECTILE_LASER_TEAM0 : PROJECTILE_LASER_TEAM1;
    AddProjectile(&g_world, soldier.m_vPosition[0], soldier.m_vPosition[1], soldier.m_vPosition[2], dx + sx, sy,
                  dz + sz, INFANTRY_LASER_SPEED, kind, soldier.m_iTeam, -1);
    if (CameraDistance(soldier.m_vPosition) < LASER_CUE_RANGE) {
        char cue[32];
        std::snprintf(cue, sizeof(cue), "HumanLaserShoot%d", CosmeticRandom() % 3 + 1);
        PlayCue(cue, soldier.m_vPosition);
    }
}

void Advance(int32_t index, double elapsed) {
    InfantryRecord& soldier = g_world.m_infantry[index];
    if (soldier.m_iState != INFANTRY_ADVANCING) return;
    float sine = 0.0f, cosine = 0.0f;
    HeadingSinCos(soldier.m_fHeading, &sine, &cosine);
    // Heading 0 marches towards +z and 180 towards -z. An elapsed time of 30 ms moves a soldier
    // about 0.1 units. The divisor, 300 to 319, is rolled separately for x and z, so pace and
    // direction vary a little between soldiers.
    soldier.m_vPosition[0] += static_cast<float>(sine * elapsed / (300 + InfantryRandom() % 20));
    soldier.m_vPosition[2] += static_cast<float>(cosine * elapsed / (300 + InfantryRandom() % 20));
    // The ground height is looked up on about one step in eight; in between, the soldier keeps its
    // old height.
    if (soldier.m_bSeen && InfantryRandom() % 8 == 0) {
        soldier.m_vPosition[1] = GetTerrainHeight(soldier.m_vPosition[0], soldier.m_vPosition[2]);
    }
}

void StepWalkAnimation(double now) {
    if (now - InfantryAnimTime <= INFANTRY_ANIMATION_STEP_MS) return;
    // Set to the present time, not moved on by one step, so a late call advances one frame and
    // does not catch up. The frame is shared by all soldiers.
    InfantryAnimTime = now;
    InfantryWalkFrame += 1.0;
    if (InfantryWalkFrame > INFANTRY_LAST_WALK_FRAME) InfantryWalkFrame = INFANTRY_FIRST_WALK_FRAME;
}

}  // namespace

int32_t ActiveInfantryCount() {
    if (InfantryCount < 0) return 0;
    return InfantryCount > INFANTRY_RECORD_COUNT ? INFANTRY_RECORD_COUNT : InfantryCount;
}

// Fills blocks of ten columns 5 apart and ten rows 6 apart. Blocks stand 70 apart in x, six to a
// rank, and the next rank starts 90 further in z. In team 0, soldier 12 has col 10 and row 6 and
// ends at x = -140, z = 81.
void PlaceInfantry() {
    const int32_t count = ActiveInfantryCount();
    const int32_t half = count / 2;
    int32_t col = 0, row = 0, n = 0, block = 0, blockX = 0, blockZ = 0;
    for (int32_t i = 0; i < count; ++i) {
        float x = static_cast<float>(blockX + col);
        float z = static_cast<float>(blockZ + row);
        col += 5;
        if (col >= 50) {
            col = 0;
            row += 6;
            if (row >= 60) row = 0;
        }
        n += 1;
        if (n > 100) {
            block += 1;
            blockX += 70;
            n = col = row = 0;
            if (block > 5) {
                blockZ += 90;
                block = 0;
                blockX = 0;
            }
        }
        const int8_t team = i < half ? 0 : 1;
        // With the offsets below, team 0's first block starts at z = 75 facing 180 and team 1's at
        // z = -525 facing 0, so the armies march towards each other.
        if (team == 0) z += 600.0f;
        if (i == half) col = row = n = block = blockX = blockZ = 0;
        x -= 150.0f;
        z -= 525.0f;
        InfantryRecord& soldier = g_world.m_infantry[i];
        soldier.m_vPosition[0] = x;
        soldier.m_vPosition[1] = GetTerrainHeight(x, z);
        soldier.m_vPosition[2] = z;
        soldier.m_fHeading = team == 0 ? 180.0f : 0.0f;
        soldier.m_iTeam = team;
        // No target yet: -1 makes ChooseTargetAndFace pick one on the next step.
        soldier.m_iTarget = -1;
        soldier.m_iState = INFANTRY_ADVANCING;
    }
    WriteLog("CGameWorld::[Infantry laid out: %d blue, %d red]", half, count - half);
}

// Brings back the first dead soldier in the team's half at the given spot. The height argument is
// ignored in favour of the terrain, and with no dead record free nothing happens.
void SpawnInfantry(float x, float, float z, int32_t team) {
    if (team != 0 && team != 1) return;
    int32_t first = 0, end = 0;
    TeamHalf(team, ActiveInfantryCount(), &first, &end);
    for (int32_t i = first; i < end; ++i) {
        InfantryRecord& soldier = g_world.m_infantry[i];
        // Records left as ragdoll or gibbed are passed over, so they are not reused here.
        if (soldier.m_iState != INFANTRY_DEAD) continue;
        soldier.m_vPosition[0] = x;
        soldier.m_vPosition[1] = GetTerrainHeight(x, z);
        soldier.m_vPosition[2] = z;
        soldier.m_fHeading = static_cast<float>(InfantryRandom() % 360);
        soldier.m_iTeam = static_cast<int8_t>(team);
        soldier.m_iTarget = -1;
        soldier.m_iState = INFANTRY_ADVANCING;
        return;
    }
}

void UpdateInfantry() {
    // At 0 everything stands still, including the first layout and the walk animation.
    if (ConsoleVariables[GV_O_HUMANS].value == 0.0f) return;
    const int32_t count = ActiveInfantryCount();
    // Laying out the formation and marking the soldiers seen happen here, in the
    // world's step, so a run without drawing behaves as a drawn one.
    if (!InfantryPlaced) {
        PlaceInfantry();
        InfantryPlaced = 1;
    }
    // Must come before the battle step, because RunOver leaves unseen soldiers alone.
    for (int32_t i = 0; i < count; ++i) g_world.m_infantry[i].m_bSeen = 1;

    const double now = WorldNow();
    double elapsed = now - InfantryUpdateTime;
    if (elapsed > INFANTRY_UPDATE_STEP_MS) {
        // After a long pause the extra time is dropped, so soldiers do not leap forward.
        if (elapsed > INFANTRY_UPDATE_CAP_MS) elapsed = INFANTRY_UPDATE_CAP_MS;
        const int32_t half = count / 2;
        // Chosen once for the step, so every soldier is tested against the same robots.
        const RunOverRobots robots = ChooseRunOverRobots();
        for (int32_t i = 0; i < count; ++i) {
            RunOver(i, robots);
            if (!Alive(g_world.m_infantry[i])) continue;
            ChooseTargetAndFace(i, half);
            MaybeFire(i, half);
            Advance(i, elapsed);
        }
        // Moved on only when a step has run, so short intervals add up until they exceed the step
        // length.
        InfantryUpdateTime = now;
    }
    StepWalkAnimation(now);
}

// Marks the soldier dead, sets it on the ground with a random heading, and adds what the flags ask
// for: impact 1 spawns a ragdoll with the push (ix, iy, iz), gibs 1 throws out pieces.
void KillInfantry(int32_t index, uint8_t impact, uint8_t gibs, float ix, float iy, float iz) {
    if (index < 0 || index >= INFANTRY_RECORD_COUNT) return;
    InfantryRecord& soldier = g_world.m_infantry[index];
    soldier.m_iState = INFANTRY_DEAD;
    soldier.m_fHeading = static_cast<float>(InfantryRandom() % 360);
    soldier.m_vPosition[1] = GetTerrainHeight(soldier.m_vPosition[0], soldier.m_vPosition[2]);
    if (impact == 1) CHavok::SpawnRagdoll(index, ix, iy, iz);
    if (gibs == 1) {
        // Without the gib model no pieces are thrown, but the soldier still ends up gibbed.
        if (RobotModelAt(INFANTRY_GIB_MODEL)) {
            const Vec3 at{soldier.m_vPosition[0], soldier.m_vPosition[1], soldier.m_vPosition[2]};
            for (int i = 0; i < INFANTRY_GIB_COUNT; ++i) {
                // The pieces fly mostly upwards: -5 to 4 on each sideways axis against 90 to 129
                // in height.
                const Vec3 velocity{static_cast<float>(InfantryRandom() % 10 - 5),
                                    static_cast<float>(InfantryRandom() % 40 + 90),
                                    static_cast<float>(InfantryRandom() % 10 - 5)};
                CHavok::AddRigidBody(INFANTRY_GIB_MODEL, velocity, at);
            }
        }
        soldier.m_iState = INFANTRY_GIBBED;
    }
    if (CameraDistance(soldier.m_vPosition) < DEATH_CUE_RANGE) {
        char cue[32];
        // Impact decides the cue even when gibs is set as well.
        if (impact == 1) {
            std::snprintf(cue, sizeof(cue), "HumanVehicleImpact%d", CosmeticRandom() % 2 + 1);
        } else {
            std::snprintf(cue, sizeof(cue), "HumanDeath%d", CosmeticRandom() % 9 + 1);
        }
        PlayCue(cue, soldier.m_vPosition);
    }
}
