// The ground query on the engine's height grid, the ray cast against it, and the
// raw heightmap that fills it at the start of a game.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "city/height_grid.h"

// TerrainRayCast's answer when the ray meets no ground; a hit has x >= -9998.
constexpr float TERRAIN_RAY_MISS = -9999.0f;

// The cell index of a world x or z: trunc(c / 8 + 256.5), clamped to 0 .. 512.
int32_t TerrainCellIndex(float c);

// The ground height at world (x, z) from the cell's triangle under the point, and
// when `normal` is given and the ground was found, the triangle's unit normal.
// A point outside its clamped cell, or in the last cell row or column (index 512,
// which has no far corner), gets 0 and leaves the normal untouched.
float GetTerrainHeight(float x, float z, Vec3* normal = nullptr);

// Where the ray from `origin` along `direction` first meets the terrain in front
// of the origin, or (-9999, -9999, -9999).
Vec3 TerrainRayCast(const Vec3& origin, const Vec3& direction);

// Reads the 513 x 513 bytes at the game path into the height grid and rescales
// them (b / 2 + 20, lowland below 46 pressed by 0.975). A missing or short file
// is reported and leaves the grid unchanged.
void LoadRawHeightmap(const char* path);

// Reads exactly HEIGHT_GRID_BYTES from a raw grid file into `out`; `out` is written
// only on success. A file that cannot be opened or is shorter is reported to the
// console and standard output as the given kind ("HEIGHTMAP", "ROADMAP").
bool ReadRawGridFile(const char* path, const char* kind, uint8_t* out);
