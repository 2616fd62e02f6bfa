// The robots' per-frame tick: respawns, grid cells, heading, visibility, the Lua
// AI callback, path following, the physics read-back, and aiming and firing at
// the nearest enemy; the waypoint paths and target search it uses.
#pragma once

#include <cstdint>

struct CRobot;

constexpr double ROBOT_TICK_MARK_MS = 250.0;
constexpr int32_t ROBOT_AI_WARM_UP = 100;  // the AI waits until the warm-up count is above this
constexpr float ROBOT_VISIBLE_RANGE = 4000.0f;
constexpr float ROBOT_BASE_HIDDEN_RANGE = 350.0f;
constexpr float ROBOT_FALL_LIMIT = -10.0f;
constexpr float ROBOT_FIRE_RANGE = 400.0f;

// Robots found visible by the last tick.
extern int32_t VisibleRobotCount;
extern double RobotTickTime;
// Counts for the run's diagnostics: path points the robots reached and calls of the AI script.
extern int32_t RobotPathPointsReached;
extern int32_t RobotScriptCalls;

// The way the AI's driving answers reach a robot's vehicle (the physics
// vehicle's driver input unless replaced).
using RobotDriverInputFn = void (*)(int32_t robot, float steering, float throttle, uint8_t handBrake, uint8_t reverse);
extern RobotDriverInputFn RobotDriverInput;

// The per-frame tick; no arguments.
void RobotAITick();
// Advances the warm-up count once per frame outside the menus (it counts the
// frames since the physics world was built; the AI and the physics drawing wait
// for it). Run by the robot tick.
void CountWarmUpFrame();

// The nearest in-use robot of another team than `team`, other than `self`, by 3D
// distance (the lowest index on a tie); -1 when none.
int32_t FindNearestEnemyRobot(int32_t team, int32_t self, float x, float y, float z);
// A path for the robot to (x, z), or none for the point (-99, 1, 2.001).
void SetRobotWaypoint(CRobot* robot, float x, float y, float z);
// The walkability cell of a world coordinate, 0 .. 511.
int32_t RobotCellOf(float coordinate);

// What the AI script's world functions reach (game/world_outputs.cpp installs them
// into the Lua engine): whether a vehicle slot holds a robot's vehicle, a robot's
// driver input, the ground height, and a robot's waypoint.
bool RobotScriptVehicleInSlot(int32_t slot);
void RobotScriptDriverInput(int32_t slot, float steering, float throttle, bool handBrake, bool reverse);
float RobotScriptGroundHeight(float x, float z);
void RobotScriptWaypoint(int32_t robot, float x, float y, float z);
