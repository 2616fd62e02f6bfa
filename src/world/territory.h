// Who holds each city tile: a gang's territory, its headquarters and the scan
// that hands tiles to the one gang whose gangsters stand around them.
#pragma once

#include <cstdint>

class CCity;

constexpr int TILE_BYTE_TERRITORY = 2;  // MapTile::worldBytes: 0 none, else the holding gang's owner id + 1
constexpr uint8_t TILE_KIND_HEADQUARTERS = 4;
constexpr int32_t TERRITORY_NONE = -1;
constexpr int32_t TERRITORY_REACH = 1;  // tiles around a gangster that it holds

// The owner id holding tile (x, y), or -1 for none and outside the grid.
int32_t TerritoryOwner(const CCity* city, int32_t x, int32_t y);
// Sets or clears (-1) the holder of a tile; owner ids 0 .. 254. Outside the grid
// or out of range: nothing.
void SetTerritoryOwner(CCity* city, int32_t x, int32_t y, int32_t owner);
// Marks a tile as a gang's headquarters held by the owner id.
void MarkHeadquarters(CCity* city, int32_t x, int32_t y, int32_t owner);
bool IsHeadquartersTile(const CCity* city, int32_t x, int32_t y);

// Every tile but the headquarters that gangsters stand around (within one tile on
// both axes) goes to their gang when exactly one gang is there, and to nobody
// when two or more are. Tiles nobody stands around keep their holder. The local
// gang hears "Your gang has GAINED a piece of territory!" and "Your gang has
// LOST a piece of territory!". Returns the number of tiles whose holder changed.
int32_t TerritoryScan(CCity* city);
// Tiles held by each of the seven gangs (owner ids 0 .. 6).
void CountTerritory(const CCity* city, int32_t counts[7]);
