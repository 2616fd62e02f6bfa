// The sun's sphere: a built sphere of position, normal and texture coordinate
// stands in for the ".x" mesh until meshes of that format can be read.
#pragma once

#include "platform/gfx/device.h"

constexpr int SUN_SPHERE_RINGS = 12;
constexpr int SUN_SPHERE_SEGMENTS = 16;

// Makes the sphere's buffers (radius 1); false when the device refuses them.
bool CreateSunMesh(gfx::Device* device);
void ReleaseSunMesh();
// Draws the sphere (its one subset) in the current pass.
void DrawSunMesh(gfx::Device* device);
bool SunMeshReady();
