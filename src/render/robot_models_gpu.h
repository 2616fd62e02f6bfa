// The drawing side of the robot model table: the robot effect and its vertex
// declaration, and per loaded row the per-material vertex buffers (56-byte
// vertices) and the colour, normal and specular textures at a near and a far
// level of detail.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

struct RobotModelRecord;
struct RobotModelRow;

constexpr uint32_t ROBOT_VERTEX_BYTES = 56;

struct RobotVertex {
    float position[3];
    float uv[2];
    float normal[3];
    float tangent[4];
    float joint[2];  // the joint the vertex follows (-1 none); for "barrel" vertices also the "turret" joint
};
static_assert(sizeof(RobotVertex) == ROBOT_VERTEX_BYTES, "a robot vertex is 56 bytes");

extern gfx::Effect* g_robotEffect;
extern gfx::VertexDeclaration* g_robotDeclaration;

// The texture folder levels (1 .. 5) of a model kind for the near and far sets.
int RobotNearTextureLevel(int32_t kind);
int RobotFarTextureLevel(int32_t kind);

// Fills a record's buffers and textures from its loaded models. A buffer that
// cannot be made or locked is logged and its material left empty (not drawn).
void BuildRobotModelGpu(int32_t row, const RobotModelRow& source);
void ReleaseRobotModelGpu(RobotModelRecord* record);
// Loads "data\shaders\robots.fx", sets its light defaults and makes the vertex
// declaration; the terrain draws with the same effect.
void LoadRobotEffect();
// Puts these into the model table's hooks, and the world objects' drawers into
// the physics body pass and the terrain; run at start-up before the table loads.
void InstallRobotRenderer();
