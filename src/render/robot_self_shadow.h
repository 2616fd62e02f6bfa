// The robots' light: the direction they are lit along, the interior lights of
// the bases that take over inside a bunker, and each near robot's own shadow
// map, rendered from its light and sampled by its self-shadow techniques.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct CRobot;

constexpr int32_t ROBOT_SELF_SHADOW_SIZE = 1024;
constexpr float ROBOT_SELF_SHADOW_RANGE = 25.0f;

// The direction the light travels to the robots: away from the sun by day
// outside the menus, else down the diagonal (-1, -1, -1); a unit vector.
Vec3 RobotLightDirection();
// True while a robot keeps a self-shadow map: the player's robot, any robot
// nearer than ROBOT_SELF_SHADOW_RANGE to the camera, and every robot while a menu
// holds the world.
bool RobotKeepsSelfShadow(const CRobot& robot, float cameraDistance);
// Inside a base, moves the robot's light half-way to the base's nearest interior
// light (m_vLightDir from that light towards the robot, m_vLightPos its place)
// and returns true; outside returns false and leaves the light as it was.
bool SmoothRobotBaseLight(CRobot* robot);
// Makes the robot's map on first use (or drops it when the robot no longer keeps
// one) and draws its chassis and weapon into it from the light travelling along
// `light`; every target, viewport and transform is put back afterwards.
void RenderSelfShadow(CRobot* robot, const Vec3& light);
