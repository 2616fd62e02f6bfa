// The city of an online game: made from the game's map index and seed alone, so
// the server and every client build the same grid without a map file. A grid of
// streets every fourth tile with intersections where they cross, a block of one
// -tile buildings between them (drawn from the seed), grass on the border, one
// police station, a human node and a traffic node (world/game_city_traffic.h) on
// every street tile and a walkability table that blocks the buildings.
#pragma once

#include <cstdint>

#include "city/city.h"

constexpr int32_t GAME_CITY_SIZE = 48;  // tiles on a side
constexpr int32_t GAME_CITY_STREET_EVERY = 4;
constexpr int32_t GAME_CITY_BORDER = 2;  // tiles of grass around the streets

// Tile types the builder lays.
constexpr uint8_t GAME_TILE_GRASS = 0;
constexpr uint8_t GAME_TILE_ROAD = 1;
constexpr uint8_t GAME_TILE_INTERSECTION = 8;
constexpr uint8_t GAME_TILE_POLICE_STATION = 88;

// Builds the city of the map and seed into `city` and sets CitySize. The map
// index only varies the draw (maps 0 .. 3 give four cities for one seed). Logs
// "CGameWorld::[Game city %d x %d built: map %d, seed %d, %d street nodes]".
void BuildGameCity(CCity* city, int32_t mapIndex, int32_t seed);

// The category of a tile type as the tile-type table's start-up fill gives it,
// also where the table has no models (the dedicated server loads none).
uint8_t GameTileCategory(uint8_t type);

// How many of the city's tiles are of `type`.
int32_t CountGameTiles(const CCity* city, uint8_t type);
// Calls fn(x, y, tile) for each tile of `type`, x outer and y inner; the node
// lists of the game city are laid in this order.
template <typename Fn>
void ForEachGameTile(const CCity* city, uint8_t type, Fn fn) {
    for (int32_t x = 0; x < CitySize; ++x)
        for (int32_t y = 0; y < CitySize; ++y)
            if (city->tiles[x * CitySize + y].type == type) fn(x, y, city->tiles[x * CitySize + y]);
}

// The path finder's cell (0 .. 511 on each axis) of a world coordinate, clamped.
int32_t PathCellOf(float world);
