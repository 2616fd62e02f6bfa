// A robot's life: building its record for a game, spawning at its base, taking
// damage and being destroyed.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

constexpr float ROBOT_FULL_ENERGY = 100.0f;
constexpr int32_t ROBOT_START_FLARES = 1000;
constexpr int32_t ROBOT_DEBRIS_MODEL = 26;
constexpr int32_t ROBOT_GIB_MODEL = 46;

// Counts of the robots' lives since start-up, for the world's summary line: robots
// brought back after their death, robots put back at their base after falling
// below the ground, robots destroyed, and hits taken.
extern int32_t RobotRespawns;
extern int32_t RobotFallReturns;
extern int32_t RobotsDestroyed;
extern int32_t RobotHitsTaken;

// The HUD's hit direction: set on each hit of the player's robot, faded by the controls.
extern float damageIndicator;
extern Vec3 damageSource;

// Builds robot row `robot` for a game on `team`: a random chassis (3, 4, 5 or 7)
// and its weapon, full armour, energy and flares, in use, at its team's starting
// point beside the base, which is also its home. The physics vehicle is made
// separately (CHavok::AddVehicle).
void SetUpRobotRecord(int32_t robot, int32_t team);
// Puts every robot of the game (0 .. RobotCount - 1) that its vehicle did not
// build into the world: the first half on team 0, the rest on team 1, each at
// an open point (the player's robot is chosen afterwards, so no robot is kept
// at home for a player of an earlier game).
void PlaceRobots();

// Brings a robot (back) into the world at its team's base.
void SpawnRobot(int32_t robot);
// Destroys a live robot: it stops, explodes and waits for its respawn.
void DestroyRobot(int32_t robot);
// Lowers a robot's armour and energy by `amount` (both kept within 0 .. 100); a hit
// on the player's robot also sets the HUD's damage direction to the source point.
// True only for the hit that takes the last of the robot's energy: a robot that is
// already at 0 but not yet removed by the tick dies once, so it is credited once.
bool DamageRobot(int32_t robot, float amount, float sourceX, float sourceY, float sourceZ);
