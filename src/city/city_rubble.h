// A building tile blown to rubble.
#pragma once

#include <cstdint>

class CCity;

constexpr float RUBBLE_SMOKE_SPREAD = 2.0f;  // smoke points stand this far from the centre on both axes
constexpr float RUBBLE_EXPLOSION_RADIUS = 2.0f;

// Turns the one-tile building at (x, y) into rubble: four smoke points around
// its centre (while the list has room), the business kind cleared, an explosion
// at the centre, the building's ruin mesh for the cell's quarter-turn copied into
// the engine's tile-mesh render group with texture coordinates taken from world
// positions, and the cell set to the empty building. Returns 1 when the tile was
// a building (category 2, not the empty building), else 0 and nothing changes.
uint8_t DestroyBuildingTile(CCity* city, int32_t x, int32_t y);
