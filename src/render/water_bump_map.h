// A water bump map made from a height texture: two signed channels per texel,
// the slope across and the slope down. Offered to whoever has a height picture
// of waves; the game's water samples the ready-made "WaterNormal.tga" instead.
#pragma once

#include "platform/gfx/device.h"

// One texel's two slopes: half the difference of its right and left neighbours
// (red) and of its lower and upper neighbours (green), the heights taken 0 to 1.
// The neighbours wrap around the edges, as the tiling water textures do.
void WaterBumpSlopes(const uint8_t* heights, int width, int height, int x, int y, float* du, float* dv);

// Makes *out, a managed G16R16F texture of the height texture's size, from the
// first level of `heights` (L8 or A8: the byte; A8R8G8B8 or X8R8G8B8: the red
// channel). Returns 1, or 0 after logging "Water bump map creation failed!"
// when the height texture cannot be read or the map cannot be made.
int CreateWaterBumpMap(gfx::Device* device, gfx::Texture* heights, gfx::Texture** out);
