/*
 * Keeps the one sun sphere in a file-local mesh that CreateSunMesh fills and ReleaseSunMesh
 * empties; a failed load is reported on the console and its code handed back unchanged.
 */
#include "render/scene_sun_mesh.h"

#include "base/console.h"
#include "base/engine_core.h"
#include "models/x_mesh.h"

namespace {
CXMesh SunMesh;
}  // namespace

int CreateSunMesh(gfx::Device* device) {
    const int32_t result = LoadMesh(device, SUN_MESH_PATH, &SunMesh);
    if (result != 0) ConsolePrint(&g_engineCore.m_console, "ERROR! Failed to load sphere0.x!");
    return result;
}

void ReleaseSunMesh() { SunMesh.Release(); }

bool SunMeshReady() { return SunMesh.Ready(); }

void DrawSunMesh(gfx::Device* device) { SunMesh.Draw(device); }
