// The block templates of the random city. Each writes the street frame along the
// block's first row and column and a 3 x 3 layout behind it, then names the tile
// of the large building that covers its cells.
#pragma once

#include <cstdint>

class CCity;

enum CityBlockKind {
    BLOCK_PLAIN,
    BLOCK_PLAZA,
    BLOCK_PARK,
    BLOCK_GAS_STATION,
    BLOCK_SKYSCRAPER,
    BLOCK_BANK,
    BLOCK_WAREHOUSE,
    BLOCK_STRIP_CLUB,
    BLOCK_FACTORY,
    BLOCK_BASKETBALL,
    BLOCK_PIZZERIA,
    BLOCK_POLICE,
    BLOCK_PARKING_A,
    BLOCK_PARKING_B,
    BLOCK_PARKING_C,
    BLOCK_HIGH_RISE,
    BLOCK_KIND_COUNT,
};

// Stamps the block with corner (x, y); cells outside the grid are dropped.
void StampCityBlock(CCity* city, CityBlockKind kind, int32_t x, int32_t y);
