/*
 * Fills the grid in two passes: block templates stamped corner by corner, then single random
 * buildings along the four edges, written over whatever the blocks left there. Both passes draw
 * from CityRandom, so one draw added, removed or moved changes everything chosen after it.
 * UniqueBlockCount carries over from one PlaceCityBlock call to the next and holds a run to one
 * police station.
 */
#include "city/city_generator.h"

#include <cstdlib>

#include "base/log.h"
#include "city/city.h"
#include "city/city_blocks.h"
#include "city/tile_types.h"

int (*CityRandom)() = std::rand;
int32_t UniqueBlockCount = 0;

namespace {

constexpr int BUILDING_DRAW_ROWS = 103;  // buildings are drawn among rows 0 .. 102
constexpr int BLOCK_CHOICES = 21;
constexpr int POLICE_CHOICE = 14;

bool IsDrawableBuilding(int type) {
    return TileTypes[type].model && TileTypes[type].category == TILE_BUILDING && type != TILE_EMPTY_BUILDING;
}

// Repeated cases act as weights: the skyscraper holds two of the 21 choices and the plain block
// four. PlaceCityBlock deals with choice 14 itself, so it does not reach the default here.
CityBlockKind BlockForChoice(int choice) {
    switch (choice) {
        case 1:
            return BLOCK_PLAZA;
        case 2:
            return BLOCK_PARK;
        case 3:
            return BLOCK_GAS_STATION;
        case 4:
        case 16:
            return BLOCK_SKYSCRAPER;
        case 5:
            return BLOCK_BANK;
        case 9:
            return BLOCK_WAREHOUSE;
        case 10:
            return BLOCK_STRIP_CLUB;
        case 11:
            return BLOCK_FACTORY;
        case 12:
            return BLOCK_BASKETBALL;
        case 13:
            return BLOCK_PIZZERIA;
        case 15:
            return BLOCK_PARKING_C;
        case 17:
        case 18:
            return BLOCK_PARKING_A;
        case 19:
            return BLOCK_HIGH_RISE;
        case 20:
            return BLOCK_PARKING_B;
        default:
            return BLOCK_PLAIN;  // 0, 6, 7, 8
    }
}

}  // namespace

int RandomBuildingTile() {
    // This scan proves that at least one row can be accepted; without it the draw loop below could
    // run forever.
    bool any = false;
    for (int type = 0; type < BUILDING_DRAW_ROWS && !any; ++type) {
        any = IsDrawableBuilding(type);
    }
    if (!any) {
        WriteLog("CCity::[No building tile is defined; an empty building stands in]");
        return TILE_EMPTY_BUILDING;
    }
    int type;
    do {
        type = CityRandom() % BUILDING_DRAW_ROWS;
    } while (!IsDrawableBuilding(type));
    return type;
}

void PlaceCityBlock(CCity* city, int32_t x, int32_t y) {
    for (;;) {
        // Drawn before the one-in-three test for a plain block, so both numbers are used up even
        // when the choice is then ignored.
        int choice = CityRandom() % BLOCK_CHOICES;
        if (CityRandom() % 3 == 1) {
            StampCityBlock(city, BLOCK_PLAIN, x, y);
            return;
        }
        if (choice != POLICE_CHOICE) {
            StampCityBlock(city, BlockForChoice(choice), x, y);
            return;
        }
        // The count is tested first, so once a station stands the one-in-twenty draw is not made
        // at all.
        if (UniqueBlockCount < 1 && CityRandom() % 20 != 0) {
            StampCityBlock(city, BLOCK_POLICE, x, y);
            ++UniqueBlockCount;
            return;
        }
        // The police station is taken (or lost its draw): this corner is drawn afresh.
    }
}

void GenerateRandomCity(CCity* city) {
    ResetCity(city);
    // Without this a second city in the same session would get no police station.
    UniqueBlockCount = 0;
    // The bound leaves out a corner on the last row: size 64 gives corners 0 to 60, and size 65
    // gives the same, its row 64 being filled by the border pass.
    for (int32_t x = 0; x < CitySize - 1; x += CITY_BLOCK_SIZE) {
        for (int32_t y = 0; y < CitySize - 1; y += CITY_BLOCK_SIZE) {
            PlaceCityBlock(city, x, y);
        }
    }
    const int32_t last = CitySize - 1;
    // Each corner cell is written twice, and the later building stays.
    for (int32_t i = 0; i < CitySize; ++i) {
        SetTile(city, RandomBuildingTile(), 0, i, 0);
        SetTile(city, RandomBuildingTile(), i, 0, 0);
        SetTile(city, RandomBuildingTile(), last, i, 0);
        SetTile(city, RandomBuildingTile(), i, last, 0);
    }
    WriteLog("CGameWorld::[3D City Generated!]");
    WriteLog("CGameWorld::[2D City Map Generated!]");
}
