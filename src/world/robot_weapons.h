// A robot's weapons: the muzzle and aim of its turret, firing the part in a slot,
// and flares.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct CRobot;

constexpr int32_t MACHINE_GUN_MODEL = 17;
constexpr int32_t ROCKET_LAUNCHER_MODEL = 18;
constexpr int32_t CANNON_MODEL = 19;
constexpr int32_t SHELL_CASING_MODEL = 0;
constexpr double PART_REFIRE_MS = 350.0;
constexpr double HEAVY_REFIRE_MS = 1000.0;
constexpr double FLARE_INTERVAL_MS = 2500.0;

class CGameWorld;

// Where a robot's shots and their sounds go: the projectile pool and the 3D cues
// unless replaced.
struct RobotWeaponOutputs {
    void (*addProjectile)(CGameWorld* world, float x, float y, float z, float dx, float dy, float dz, float speed,
                          int32_t kind, int32_t team, int32_t shooter);
    void (*play3DCue)(const char* name, float x, float y, float z);
};
extern RobotWeaponOutputs RobotWeaponOutput;

// The muzzle point relative to the robot's position and the aim direction.
void GetRobotMuzzle(const CRobot& robot, Vec3* muzzle, Vec3* direction);
// Fires the part in `slot` when its weapon is ready.
void UsePart(int32_t slot, CRobot* robot);
// Launches one flare when allowed.
void LaunchFlare(CRobot* robot);
