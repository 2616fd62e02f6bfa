/*
 * Fires a robot's parts and flares. UsePart checks the part and its refire time, gets the muzzle
 * and aim from GetRobotMuzzle, replaces the aim with a line to the target for robots other than
 * the player's, then sends the shot and its sound through RobotWeaponOutput. Flash particles and
 * shell casings go straight to the particle and physics code instead. LaunchFlare keeps its own
 * timer and a stock of flares.
 */
#include "world/robot_weapons.h"

#include <cmath>
#include <cstdlib>

#include "base/console.h"
#include "base/random_seed.h"
#include "models/model.h"
#include "physics/havok.h"
#include "world/game_world.h"
#include "world/projectiles.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {
void PlayCue(const char* name, float x, float y, float z) { PlayWorldCue(name, x, y, z); }
}  // namespace

RobotWeaponOutputs RobotWeaponOutput{AddProjectile, PlayCue};

namespace {

constexpr double RADIANS = 0.017453292519943295;
constexpr float FLASH_COLOUR[4] = {0.9607843f, 0.8627451f, 0.5019608f, 0.5019608f};
constexpr float SHELL_CASING_RANGE = 25.0f;

// Treats the point as a row vector, so the translation is read from row 3 of the matrix.
Vec3 Transform(const Matrix4x4& m, const Vec3& p) {
    return Vec3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vec3 Normalised(Vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged instead of being divided by zero.
    if (length <= 0.0f) return v;
    return Vec3{v.x / length, v.y / length, v.z / length};
}

// The chassis model's joint "slot0" in model space, or the origin.
Vec3 SlotJoint(const CRobot& robot) {
    const CModel* chassis = RobotModelAt(robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel);
    if (!chassis) return Vec3{};
    int joint = chassis->FindJointIndex("slot0");
    if (joint < 0 || joint >= chassis->m_NumJoints) return Vec3{};
    const Matrix4x4& m = chassis->m_pJoints[joint].m_Absolute;
    return Vec3{m.m[3][0], m.m[3][1], m.m[3][2]};
}

void MuzzleFlash(const CRobot& robot, const Vec3& muzzle, const Vec3& aim) {
    auto random = [] { return CosmeticRandom(); };
    // The flash draws from the cosmetic generator, while the firing code uses std::rand, so the
    // number of particles does not shift the shots' spread.
    for (int k = 0; k < 5; ++k) {
        ParticleDesc p{};
        p.kind = 4;
        for (int c = 0; c < 4; ++c) p.colour[c] = FLASH_COLOUR[c];
        // Offsets from the robot's position, which the particle follows.
        p.position[0] = muzzle.x - robot.m_vPosition.x + aim.x * 2.5f + float(random() % 100 - 50) * 0.00375f;
        p.position[1] = muzzle.y - robot.m_vPosition.y + aim.y * 2.5f + float(random() % 100 - 50) * 0.00375f;
        p.position[2] = muzzle.z - robot.m_vPosition.z + aim.z * 2.5f + float(random() % 100 - 50) * 0.00375f;
        p.velocity[0] = float(random() % 50 - 25) * -0.05f;
        p.velocity[1] = float(random() % 50 - 25) * 0.55f;
        p.velocity[2] = float(random() % 50 - 25) * -0.05f;
        p.fade = float(random() % 50) / 1650.0f + 0.25f;
        p.size = (float(random() % 100) * 0.1f + 0.025f) * 0.25f;
        // Hands over the address of the robot's position, not a copy, so the record must stay in
        // place while the particle follows it.
        p.follow = &robot.m_vPosition.x;
        EmitWorldParticle(p);
    }
}

float CameraDistance(const Vec3& p) {
    const float* stored = WorldCameraPosition();
    // With no camera the distance is huge, so the shell casing test fails for robots other than
    // the player's.
    if (!stored) return 1.0e9f;
    // The stored coordinates are added, so the distance is measured from their negated point.
    float dx = p.x + stored[0], dy = p.y + stored[1], dz = p.z + stored[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void GetRobotMuzzle(const CRobot& robot, Vec3* muzzle, Vec3* direction) {
    // The cannon aims with the chassis slot's angles, the other weapons with the weapon slot's
    // own.
    const int32_t aimSlot =
        robot.m_Parts[ROBOT_SLOT_WEAPON].m_iModel == CANNON_MODEL ? ROBOT_SLOT_CHASSIS : ROBOT_SLOT_WEAPON;
    const RobotPartSlot& part = robot.m_Parts[aimSlot];
    // The 180 cancels a reset slot's yaw of 180: with the robot at 0 the yaw is 0 and the aim is
    // +x. A part pitch of 30 becomes -120 degrees, whose cosine gives y = -0.5, so positive pitch
    // aims down.
    const double yaw = (robot.m_vRotation.y - part.m_fYaw + 180.0) * RADIANS;
    const double pitch = (-part.m_fPitch - 90.0) * RADIANS;
    if (direction) *direction = Vec3{float(std::cos(yaw)), float(std::cos(pitch)), float(std::sin(yaw))};
    if (muzzle) {
        Vec3 joint = SlotJoint(robot);
        // Raised before the transform, so the extra unit turns with the chassis. Without a chassis
        // model or joint the muzzle is one unit above the chassis origin.
        joint.y += 1.0f;
        *muzzle = Transform(robot.m_Parts[ROBOT_SLOT_CHASSIS].m_mLocal, joint);
    }
}

void UsePart(int32_t slot, CRobot* robot) {
    if (!robot) return;
    // An index outside the slots and an empty slot both give a negative model and end in the same
    // console message.
    const int32_t model = slot >= 0 && slot < ROBOT_PART_SLOTS ? robot->m_Parts[slot].m_iModel : -1;
    if (model < 0) {
        ConsolePrint(WorldConsole(), "CRobot::UsePart[Bad part slot/type %d/%d, player %d]", slot, model,
                     robot->m_iIndex);
        return;
    }
    double interval = PART_REFIRE_MS;
    // A fresh wait of 50 to 54 ms is drawn on each call, even one that turns out to be too early.
    if (model == MACHINE_GUN_MODEL) interval = 50.0 + std::rand() % 5;
    if (model == ROCKET_LAUNCHER_MODEL || model == CANNON_MODEL) interval = HEAVY_REFIRE_MS;
    const double now = WorldNow();
    // One timer serves all slots. After a machine gun shot at 0 ms, a cannon on the same robot has
    // to wait until 1000 ms.
    if (now - robot->m_fLastFire < interval) return;
    Vec3 muzzle, aim;
    GetRobotMuzzle(*robot, &muzzle, &aim);
    const Vec3& p = robot->m_vPosition;
    muzzle = Vec3{muzzle.x + p.x, muzzle.y + p.y, muzzle.z + p.z};
    // The lower bound keeps a robot with index -1 from matching a player index of -1.
    const bool player = robot->m_iIndex == PlayerRobotIndex && robot->m_iIndex >= 0;
    const int32_t target = robot->m_iTarget;
    // Without a valid target the robot fires along its turret's aim instead.
    if (!player && target >= 0 && target < WORLD_ROBOT_COUNT) {
        const Vec3& t = g_world.m_robots[target].m_vPosition;
        aim = Normalised(Vec3{t.x - muzzle.x, t.y - muzzle.y, t.z - muzzle.z});
    }
    robot->m_fLastFire = now;
    const int32_t team = robot->m_iTeam, shooter = robot->m_iIndex;
    switch (model) {
        case MACHINE_GUN_MODEL: {
            // Each axis of the aim is shifted by -0.05 to 0.049; the starting point below uses the
            // unshifted aim.
            float sx = float(std::rand() % 100 - 50) * 0.001f;
            float sy = float(std::rand() % 100 - 50) * 0.001f;
            float sz = float(std::rand() % 100 - 50) * 0.001f;
            RobotWeaponOutput.addProjectile(&g_world, muzzle.x + aim.x * 20.0f, muzzle.y + aim.y * 20.0f,
                                            muzzle.z + aim.z * 20.0f, aim.x + sx, aim.y + sy, aim.z + sz, 20.0f, 0,
                                            team, shooter);
            RobotWeaponOutput.play3DCue("Fire_MachineGun1", p.x, p.y, p.z);
            MuzzleFlash(*robot, muzzle, aim);
            if (player || CameraDistance(p) < SHELL_CASING_RANGE) {
                CHavok::AddRigidBody(SHELL_CASING_MODEL, Vec3{}, muzzle);
            }
            break;
        }
        case ROCKET_LAUNCHER_MODEL:
            RobotWeaponOutput.addProjectile(&g_world, muzzle.x, muzzle.y, muzzle.z, aim.x, aim.y, aim.z, 10.0f, 1, team,
                                            shooter);
            RobotWeaponOutput.play3DCue("Fire_Rocket", p.x, p.y, p.z);
            break;
        case CANNON_MODEL:
            RobotWeaponOutput.addProjectile(&g_world, muzzle.x, muzzle.y, muzzle.z, aim.x, aim.y, aim.z, 15.0f, 3, team,
                                            shooter);
            // The shot is heard where it is fired.
            RobotWeaponOutput.play3DCue("Cannon_Turret_Shot1", p.x, p.y, p.z);
            break;
        default:
            break;
    }
}

void LaunchFlare(CRobot* robot) {
    if (!robot) return;
    const double now = WorldNow();
    // The stock falls only when a flare is launched, so a call refused for time costs nothing.
    if (now - robot->m_fLastFlare <= FLARE_INTERVAL_MS || robot->m_iFlares <= 0) return;
    robot->m_fLastFlare = now;
    const Vec3& p = robot->m_vPosition;
    // Starts 5 units above the robot and heads straight up. The team is passed as -1, while the
    // shooter is still the robot.
    RobotWeaponOutput.addProjectile(&g_world, p.x, p.y + 5.0f, p.z, 0.0f, 1.0f, 0.0f, 2.5f, 4, -1, robot->m_iIndex);
    RobotWeaponOutput.play3DCue("Flare_Launch", p.x, p.y, p.z);
    --robot->m_iFlares;
}
