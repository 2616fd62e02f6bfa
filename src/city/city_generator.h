// The random city: a 4 x 4 block at every fourth tile on both axes, each chosen
// at random among block templates, then a ring of random buildings on the border.
// Every draw comes from CityRandom in a fixed order, so a seed gives one city.
#pragma once

#include <cstdint>

class CCity;

constexpr int CITY_BLOCK_SIZE = 4;

// The generator's random numbers: the C library's rand() unless a caller swaps
// in its own sequence.
extern int (*CityRandom)();

// Police stations stamped in this run; at most one is.
extern int32_t UniqueBlockCount;

// Fills the current grid (CitySize is left as it is) with a random city.
void GenerateRandomCity(CCity* city);

// Picks and stamps one block whose corner is tile (x, y).
void PlaceCityBlock(CCity* city, int32_t x, int32_t y);

// A random defined building of one tile (category 2) among rows 0 .. 102, never
// the empty building. When the table holds none, logs it and gives the empty
// building instead of drawing forever.
int RandomBuildingTile();
