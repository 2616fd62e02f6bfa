// The water: a flat sheet at height 45 laid as 64 x 64 square cells wherever the
// ground dips below it, written into the water group when the terrain is built,
// and each frame drawn with a planar reflection of the sky and terrain. The
// water techniques are in the scene effect, which takes every water parameter.
#pragma once

#include <cstdint>

#include "city/height_grid.h"
#include "render/render_group_vertex.h"

constexpr float WATER_HEIGHT = 45.0f;
constexpr int WATER_UNDER_LEVEL = 46;  // a height byte below this is under water
constexpr int WATER_CELLS = 64;
constexpr float WATER_CELL_SIZE = 64.0f;
constexpr int WATER_MAX_VERTICES = WATER_CELLS * WATER_CELLS * 6;
constexpr int CAUSTIC_FRAMES = 32;

// The caustic texture of the animation time: its whole part, 0 to 31.
int CausticFrame(float animTime);

// Writes the quads of every cell with a sample under water; returns the vertex count.
int FillWaterVertices(const HeightGrid& grid, RenderGroupVertex* out, int maxVertices);
// Refills the water group from the engine's height grid and prints its size.
void BuildWaterVB();
// The frame's water: the reflection and the water group when gv_water_quality is 1.
void RenderWaterPass();
void RenderPlanarWater();
