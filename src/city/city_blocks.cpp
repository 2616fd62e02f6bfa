/*
 * Stamps a ready-made city block onto the grid: a street frame along two sides and a
 * three-by-three interior chosen by block kind. The templates are constants; their negative cell
 * types are resolved by a random draw at each stamping, so two blocks of one kind can differ.
 * After the cells are written, a second pass marks which tiles belong to the block's owner tile.
 * Cells outside the grid are skipped, because SetTile and the owner pass both check for them.
 */
#include "city/city_blocks.h"

#include "city/city.h"
#include "city/city_generator.h"

namespace {

// Cell types that are drawn when the block is stamped.
constexpr int16_t DRAW_BUILDING = -1;    // a random one-tile building
// Negative values cannot clash with a row of the tile-type table. They must be drawn before
// SetTile, which would turn them into type 0.
constexpr int16_t DRAW_ALLEY = -2;       // one of the two alleys
constexpr int16_t DRAW_SKYSCRAPER = -3;  // one of the two skyscrapers

constexpr int16_t TILE_ROAD_STRAIGHT = 1;
constexpr int16_t TILE_FOUR_WAY = 8;
constexpr int16_t TILE_STREETLIGHTS = 25;
constexpr int16_t TILE_EMPTY = 100;

struct BlockCell {
    int16_t type;
    int16_t rotation;
};

enum OwnerRule : uint8_t {
    OWNER_NONE,
    OWNER_EMPTY_BUILDINGS,  // cells of the empty building
    OWNER_ALL_BUT_ROADS,    // cells that are not plain road, intersection or forecourt
};

// Offsets count from the block's corner, where the intersection is, so cells[0][2] belongs to (x +
// 1, y + 3).
struct BlockTemplate {
    BlockCell cells[3][3];  // [x offset - 1][y offset - 1]
    OwnerRule rule;
    int8_t ownerOffset;  // the owner tile is (x + offset, y + offset)
};

// Each kind built on this base replaces the centre cell, so the 42 is never stamped.
constexpr BlockTemplate kHouses = {
    {{{100, 270}, {100, 90}, {100, 90}}, {{100, 180}, {42, 90}, {100, 270}}, {{100, 180}, {100, 270}, {100, 270}}},
    OWNER_EMPTY_BUILDINGS,
    3};

constexpr BlockTemplate kReserve = {
    {{{100, 270}, {100, 270}, {100, 270}}, {{100, 0}, {101, 270}, {100, 270}}, {{100, 90}, {100, 90}, {100, 180}}},
    OWNER_EMPTY_BUILDINGS,
    2};

constexpr BlockTemplate kParkingA = {
    {{{29, 270}, {29, 270}, {29, 270}}, {{29, 0}, {100, 0}, {100, 0}}, {{29, 0}, {97, 90}, {100, 0}}}, OWNER_NONE, 0};

// The offsets count from 1, as in the block: (3, 2) changes cells[2][1]. The base is passed by
// value, so the shared template stays intact.
constexpr BlockTemplate WithCell(BlockTemplate base, int dx, int dy, int16_t type, int16_t rotation) {
    base.cells[dx - 1][dy - 1] = {type, rotation};
    return base;
}

// Indexed directly by CityBlockKind, so the rows must stay in the order of that enumeration.
constexpr BlockTemplate kTemplates[BLOCK_KIND_COUNT] = {
    // plain
    {{{{DRAW_BUILDING, 270}, {DRAW_BUILDING, 270}, {DRAW_BUILDING, 270}},
      {{DRAW_BUILDING, 0}, {DRAW_ALLEY, 180}, {DRAW_BUILDING, 180}},
      {{29, 90}, {30, 90}, {29, 90}}},
     OWNER_NONE,
     0},
    WithCell(kHouses, 2, 2, 41, 90),  // plaza
    // park
    {{{{91, 270}, {100, 270}, {91, 270}}, {{91, 0}, {31, 270}, {91, 270}}, {{91, 90}, {100, 90}, {91, 180}}},
     OWNER_NONE,
     0},
    // gas station
    {{{{16, 270}, {16, 270}, {16, 270}}, {{16, 270}, {16, 270}, {16, 270}}, {{16, 0}, {16, 270}, {36, 270}}},
     OWNER_ALL_BUT_ROADS,
     3},
    WithCell(kReserve, 2, 2, DRAW_SKYSCRAPER, 270),  // skyscraper
    WithCell(kHouses, 2, 2, 13, 90),                 // bank
    WithCell(kHouses, 2, 2, 77, 90),                 // warehouse
    // strip club
    {{{{100, 270}, {100, 90}, {29, 180}}, {{100, 180}, {78, 90}, {29, 180}}, {{100, 180}, {100, 270}, {29, 180}}},
     OWNER_EMPTY_BUILDINGS,
     3},
    // factory
    {{{{100, 270}, {100, 90}, {100, 90}}, {{100, 180}, {50, 90}, {29, 180}}, {{0, 180}, {0, 270}, {29, 180}}},
     OWNER_EMPTY_BUILDINGS,
     3},
    WithCell(kHouses, 2, 2, 76, 90),  // basketball
    // pizzeria
    {{{{16, 270}, {100, 90}, {100, 90}}, {{100, 180}, {85, 90}, {100, 270}}, {{100, 180}, {100, 270}, {100, 270}}},
     OWNER_EMPTY_BUILDINGS,
     3},
    WithCell(kReserve, 2, 2, 88, 270),  // police
    kParkingA,
    WithCell(kParkingA, 3, 2, 59, 90),  // parking B
    WithCell(kParkingA, 3, 2, 51, 90),  // parking C
    WithCell(kReserve, 2, 2, 98, 270),  // high-rise
};

int16_t DrawCellType(int16_t type) {
    switch (type) {
        case DRAW_BUILDING:
            return int16_t(RandomBuildingTile());
        case DRAW_ALLEY:
            // A draw of 7 gives 11 + 1 = 12, and a draw of 8 gives 11.
            return int16_t(11 + CityRandom() % 2);
        case DRAW_SKYSCRAPER:
            return int16_t(20 + CityRandom() % 2);
        default:
            return type;
    }
}

// The street frame: an intersection in the corner, roads with a streetlight in
// the middle along the block's first row and first column.
void StampStreetFrame(CCity* city, int32_t x, int32_t y) {
    SetTile(city, TILE_FOUR_WAY, x, y, 0);
    SetTile(city, TILE_ROAD_STRAIGHT, x, y + 1, 90);
    SetTile(city, TILE_STREETLIGHTS, x, y + 2, 90);
    SetTile(city, TILE_ROAD_STRAIGHT, x, y + 3, 90);
    SetTile(city, TILE_ROAD_STRAIGHT, x + 1, y, 0);
    SetTile(city, TILE_STREETLIGHTS, x + 2, y, 0);
    SetTile(city, TILE_ROAD_STRAIGHT, x + 3, y, 0);
}

bool TakesOwner(OwnerRule rule, uint8_t type) {
    if (rule == OWNER_EMPTY_BUILDINGS) {
        return type == TILE_EMPTY;
    }
    // Streetlights are not excluded, so under this rule those frame cells take an owner as well.
    return type != TILE_ROAD_STRAIGHT && type != TILE_FOUR_WAY && type != 16;
}

void NameOwners(CCity* city, const BlockTemplate& block, int32_t x, int32_t y) {
    if (block.rule == OWNER_NONE) {
        return;
    }
    // For a block at (10, 20), an offset of 3 names tile (13, 23) and an offset of 2 the centre
    // tile (12, 22).
    int32_t ownerX = x + block.ownerOffset;
    int32_t ownerY = y + block.ownerOffset;
    for (int32_t i = x; i < x + CITY_BLOCK_SIZE; ++i) {
        for (int32_t j = y; j < y + CITY_BLOCK_SIZE; ++j) {
            MapTile* tile = GetTile(city, i, j);
            if (tile && TakesOwner(block.rule, tile->type)) {
                tile->ownerX = uint8_t(ownerX);
                tile->ownerY = uint8_t(ownerY);
            }
        }
    }
}

}  // namespace

void StampCityBlock(CCity* city, CityBlockKind kind, int32_t x, int32_t y) {
    const BlockTemplate& block = kTemplates[kind];
    StampStreetFrame(city, x, y);
    for (int dx = 0; dx < 3; ++dx) {
        for (int dy = 0; dy < 3; ++dy) {
            const BlockCell& cell = block.cells[dx][dy];
            // Draws happen cell by cell, x outer and y inner; another order would lay out the same
            // random sequence differently.
            SetTile(city, DrawCellType(cell.type), x + 1 + dx, y + 1 + dy, float(cell.rotation));
        }
    }
    // Must follow the stamping: it reads the stored types, and SetTile resets the owner of the
    // cells it writes.
    NameOwners(city, block, x, y);
}
