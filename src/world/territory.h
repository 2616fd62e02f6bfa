// Who holds each city tile: a gang's territory, kept in a byte of the tile
// that only the world uses.
#pragma once

#include <cstdint>

class CCity;

constexpr int TILE_BYTE_TERRITORY = 2;  // MapTile::worldBytes: 0 none, else the holding gang's owner id + 1
constexpr int32_t TERRITORY_NONE = -1;

// The owner id holding tile (x, y), or -1 for none and outside the grid.
int32_t TerritoryOwner(const CCity* city, int32_t x, int32_t y);
// Sets or clears (-1) the holder of a tile; owner ids 0 .. 254. Outside the grid
// or out of range: nothing.
void SetTerritoryOwner(CCity* city, int32_t x, int32_t y, int32_t owner);
