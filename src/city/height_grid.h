// The ground of the whole world: one regular grid of one-byte heights.
// Grid point (i, j) lies at world x = 8 * i - 2052, z = 8 * j - 2052, at world y
// equal to its byte (0 to 255); i runs along x and is the major index, so its
// byte is heights[i * HEIGHT_GRID_SIZE + j].
#pragma once

#include <cstdint>

constexpr int HEIGHT_GRID_SIZE = 513;                                   // grid points along x and along z
constexpr float HEIGHT_GRID_SPACING = 8.0f;                             // world units between grid points
constexpr float HEIGHT_GRID_ORIGIN = -2052.0f;                          // world x and z of grid point 0
constexpr int HEIGHT_GRID_CELLS = HEIGHT_GRID_SIZE - 1;                 // cells along x and along z
constexpr int HEIGHT_GRID_BYTES = HEIGHT_GRID_SIZE * HEIGHT_GRID_SIZE;  // also the ".raw" file length

struct HeightGrid {
    uint8_t heights[HEIGHT_GRID_BYTES];
};

// The ground of the whole world; the engine object refers to it.
extern HeightGrid g_heightGrid;
