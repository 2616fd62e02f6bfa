// The group pass: every render group that holds triangles and that no pass of
// its own draws (the skid marks and ruins of the tile-mesh group, the storm's
// rain sheet, and any group the city appends), drawn with the scene effect's
// "RenderScene" technique, or "RenderSceneNight" while the world's night flag
// is set. The scene runs it after the water.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

// True for a group drawn by the group pass; the sky, cloud, backdrop, water,
// lightning and night-sky groups and the particles' texture row have their own passes.
bool GroupPassDraws(int32_t index);
// Draws the groups; returns how many were drawn (0 draws nothing and begins no technique).
int RenderGroupPass(gfx::Device* device, gfx::Effect* effect, uint8_t night);
