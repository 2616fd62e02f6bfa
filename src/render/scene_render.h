// The frame's 3D drawing in its order: the light map, the early depth pass, the
// sky, sun, backdrops and terrain, the water, the other subsystems' passes, the
// scene meshes, then the HDR chain and the final composition (CHDR::Render).
#pragma once

#include <cstdint>

#include "platform/gfx/math.h"

// Sky, night sky, sun, background clouds and scene, and the terrain; postPass
// draws the same geometry with the information techniques. 0, the failing
// Begin's code, or -1 without the scene effect.
int RenderScene(uint8_t postPass);
// Decals, tyre tracks and particles; 0 or the failing Begin's code.
int RenderSceneMeshes();
// The information texture's depth pass (menuMode: only its clear).
void EarlyZPassPostProcessing(uint8_t menuMode);

// The under-water test: strictly below the oscillator - 9.05 + the map's offset.
bool CameraUnderWater(float cameraHeight, float oscillator, float waterLevelOffset);
// "gSkyTextureXPosition" of a clock time.
float SkyTextureXPosition(int32_t hour, int32_t minute);
// "g_LightScreenSpace" for a sun projected to screen (x, y) in a w x h screen,
// with d its distance term against the camera plane.
Vec2 LightScreenSpace(float screenX, float screenY, int width, int height, float d);
