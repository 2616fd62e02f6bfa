// The sun's sphere: "data\models\sphere0.x" read through the ".x" reader into
// the engine's mesh layout, made with the HDR surfaces and let go with them.
#pragma once

#include "platform/gfx/device.h"

#define SUN_MESH_PATH "data\\models\\sphere0.x"

// Loads the sphere; 0, or the failure code after the console line
// "ERROR! Failed to load sphere0.x!" (the sun is then not drawn).
int CreateSunMesh(gfx::Device* device);
void ReleaseSunMesh();
// Draws the sphere in the current pass; nothing when it is not loaded.
void DrawSunMesh(gfx::Device* device);
bool SunMeshReady();
