// The smoke a damaged robot can give off on its driver's command.
#pragma once

struct CRobot;

constexpr double ROBOT_SMOKE_INTERVAL_MS = 2500.0;

// Emits one puff of grey smoke around a damaged robot, at most once every
// 2.5 s; an undamaged or dead robot gives off none.
void RobotDamageSmoke(CRobot* robot);
