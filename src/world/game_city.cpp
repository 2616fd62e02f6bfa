/*
 * Builds a whole street-grid city from a map index and a seed, using its own random generator.
 * BuildGameCity sets CitySize first because every tile index depends on it, then lays the tiles
 * and the police station. The walkability table and both node lists are read back from the
 * finished tiles, so they must come afterwards. Human nodes go last, since that step also assigns
 * nodes to tiles and needs the traffic nodes in place.
 */
#include "world/game_city.h"

#include <cstring>

#include "base/log.h"
#include "city/city.h"
#include "city/city_nodes.h"
#include "city/tile_types.h"
#include "city/walkability.h"
#include "world/game_city_traffic.h"

namespace {

constexpr uint8_t BUILDING_TYPES[] = {2, 3, 4, 5, 6, 7, 9, 10, 18, 19};
constexpr int32_t BUILDING_TYPE_COUNT = sizeof(BUILDING_TYPES) / sizeof(BUILDING_TYPES[0]);
constexpr float NODE_SIDE_OFFSET = 2.5f;  // a human node stands on the pavement beside the street's middle
constexpr int32_t PATH_GRID_CENTRE = WALKABILITY_SIZE / 2;

// The builder's own generator: the same numbers for a seed on every machine,
// whatever else has drawn from the C library's.
struct CityDraw {
    // A state of 0 would produce zeros for ever, as each step only shifts and xors it.
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

bool OnStreet(int32_t v) { return v % GAME_CITY_STREET_EVERY == 0; }

// With 48 tiles and a border of 2, the inner tiles run from 2 to 45 inclusive.
bool Inner(int32_t x, int32_t y) {
    const int32_t last = GAME_CITY_SIZE - 1 - GAME_CITY_BORDER;
    return x >= GAME_CITY_BORDER && y >= GAME_CITY_BORDER && x <= last && y <= last;
}

void LayTile(CCity* city, int32_t x, int32_t y, uint8_t type, float rotation) {
    MapTile& tile = city->tiles[x * CitySize + y];
    tile = MapTile{};
    tile.type = type;
    tile.rotation = rotation;
}

// Draws a number only for inner tiles off the streets. The sequence therefore depends on visiting
// order, and one extra draw would change every later tile.
uint8_t TypeAt(int32_t x, int32_t y, CityDraw* draw) {
    if (!Inner(x, y)) return GAME_TILE_GRASS;
    if (OnStreet(x) && OnStreet(y)) return GAME_TILE_INTERSECTION;
    if (OnStreet(x) || OnStreet(y)) return GAME_TILE_ROAD;
    const uint32_t roll = draw->Next();
    if (roll % 8 == 0) return GAME_TILE_GRASS;
    // The low three bits chose grass or building, so the bits above them pick the type: a roll of
    // 29 gives 5, not grass, then 3, the entry with type 5.
    return BUILDING_TYPES[(roll >> 3) % BUILDING_TYPE_COUNT];
}

void PlaceHumanNodes(CCity* city) {
    const int32_t count = CountGameTiles(city, GAME_TILE_ROAD);
    delete[] city->humanNodes.items;
    // Allocates at least one item, so the pointer is valid even when there are no road tiles.
    city->humanNodes.items = new HumanNode[count > 0 ? count : 1]{};
    city->humanNodes.count = count;
    int32_t next = 0;
    ForEachGameTile(city, GAME_TILE_ROAD, [&](int32_t x, int32_t y, const MapTile&) {
        HumanNode& node = city->humanNodes.items[next++];
        // Beside the street's middle line: across a street that runs along z, along
        // x for one that runs along x.
        const bool alongZ = OnStreet(x);
        node.position[0] = TileCentre(x) + (alongZ ? NODE_SIDE_OFFSET : 0.0f);
        node.position[1] = 0.0f;
        node.position[2] = TileCentre(y) + (alongZ ? 0.0f : NODE_SIDE_OFFSET);
    });
    AssignNodesToTiles(city);
}

void BuildWalkability(CCity* city) {
    std::memset(city->walkability.cells, WALKABLE, sizeof(city->walkability.cells));
    const int32_t half = CitySize / 2;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const uint8_t category = GameTileCategory(city->tiles[x * CitySize + y].type);
            if (category != TILE_BUILDING && category != TILE_LARGE_BUILDING) continue;
            // Centres the city in the path grid: with 48 tiles and a 512-cell grid, tile 0 becomes
            // cell 232 and tile 47 cell 279.
            const int32_t i = x - half + PATH_GRID_CENTRE;
            const int32_t j = y - half + PATH_GRID_CENTRE;
            city->walkability.cells[i * WALKABILITY_SIZE + j] = BLOCKED;
        }
    }
}

}  // namespace

uint8_t GameTileCategory(uint8_t type) {
    // A row with a model answers from the live table; otherwise the built-in definition is used,
    // and types beyond the defined rows count as ground.
    if (TileTypes[type].model) return TileTypes[type].category;
    return type < TILE_TYPE_DEFINED_ROWS ? TileTypeDefinitions[type].category : uint8_t(TILE_GROUND);
}

int32_t CountGameTiles(const CCity* city, uint8_t type) {
    int32_t count = 0;
    for (int32_t i = 0; i < CITY_MAX_CELLS && i < CitySize * CitySize; ++i) {
        if (city->tiles[i].type == type) ++count;
    }
    return count;
}

int32_t PathCellOf(float world) {
    // A cell is 8 units wide and the 0.5 rounds to the nearest: 3 gives 256.875, cell 256, while 4
    // gives cell 257.
    const float cell = world * 0.125f + float(PATH_GRID_CENTRE) + 0.5f;
    // The negated test also sends NaN to cell 0, before the integer conversion, which would be
    // undefined for it.
    if (!(cell >= 0.0f)) return 0;
    if (cell >= float(WALKABILITY_SIZE - 1)) return WALKABILITY_SIZE - 1;
    return static_cast<int32_t>(cell);
}

void BuildGameCity(CCity* city, int32_t mapIndex, int32_t seed) {
    CitySize = GAME_CITY_SIZE;
    // Where the table has no models (the dedicated server), its categories still
    // tell streets from buildings for the spawn search and the headquarters.
    for (int row = 0; row < TILE_TYPE_DEFINED_ROWS; ++row) {
        if (!TileTypes[row].model) TileTypes[row].category = TileTypeDefinitions[row].category;
    }
    // The final 1 keeps map 0 with seed 0 from starting the generator at 0.
    CityDraw draw{uint32_t(seed) * 2654435761u + uint32_t(mapIndex) * 40503u + 1u};
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const uint8_t type = TypeAt(x, y, &draw);
            LayTile(city, x, y, type, OnStreet(x) ? 0.0f : 90.0f);
        }
    }
    // One police station on a building tile of an inner block, drawn from the seed.
    const int32_t blocks = (GAME_CITY_SIZE - 2 * GAME_CITY_BORDER) / GAME_CITY_STREET_EVERY;
    // There are 11 blocks a side, so this gives 1 to 9 and leaves out the outermost. The added 1
    // tile below steps off the street: block 1 is tile 5.
    const int32_t bx = int32_t(draw.Next() % uint32_t(blocks - 2)) + 1;
    const int32_t by = int32_t(draw.Next() % uint32_t(blocks - 2)) + 1;
    LayTile(city, bx * GAME_CITY_STREET_EVERY + 1, by * GAME_CITY_STREET_EVERY + 1, GAME_TILE_POLICE_STATION, 0.0f);
    for (NamedPoint& point : city->namedPoints) point = NamedPoint{};
    city->businessCount = 0;
    BuildWalkability(city);
    PlaceGameCityTrafficNodes(city);
    PlaceHumanNodes(city);
    WriteLog("CGameWorld::[Game city %d x %d built: map %d, seed %d, %d street nodes]", CitySize, CitySize, mapIndex,
             seed, city->humanNodes.count);
}
