/*
 * Decides for each tile whether it blocks movement and records the answer in two of the city's
 * maps. The tile types and building footprints it reads must be in place first, and so must the
 * terrain's walkability, since undecided cells keep it.
 */
#include "city/city_blocking.h"

#include "city/city.h"
#include "city/occupancy.h"
#include "city/tile_types.h"
#include "city/walkability.h"

namespace {

constexpr int TILE_WALKABLE_WATER = 43;
constexpr int TILE_PALM_TREES_WALL = 73;
constexpr int TILE_PINE_TREES_FENCE = 74;

enum class TileBlocking { Free, Blocking, Unchanged };

TileBlocking Classify(const CCity* city, int x, int y, int type) {
    // Has to precede the category test, which would block this tile if its row is listed as water.
    if (type == TILE_WALKABLE_WATER) return TileBlocking::Free;
    if (type == TILE_PALM_TREES_WALL || type == TILE_PINE_TREES_FENCE) return TileBlocking::Blocking;
    if (TileTypeDefined(type) && TileTypes[type].category == TILE_WATER) return TileBlocking::Blocking;
    // A result of 1 counts as blocking here.
    if (TileAreaPassable(city, TileCentre(x), 0.0f, TileCentre(y)) == 1) return TileBlocking::Blocking;
    return TileBlocking::Unchanged;
}

}  // namespace

// At city size 64, tile 0 maps to 0 - 32 + 256 = 224.
int TileWalkabilityCell(int tile) { return tile - CitySize / 2 + WALKABILITY_SIZE / 2; }

void MarkBlockingTiles(CCity* city) {
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const TileBlocking blocking = Classify(city, x, y, GetTile(city, x, y)->type);
            // An unchanged tile gets 0 here, even where its walkability cell stays blocked.
            city->blockingMap[x * CitySize + y] = blocking == TileBlocking::Blocking ? 1 : 0;
            const int cx = TileWalkabilityCell(x);
            const int cz = TileWalkabilityCell(y);
            if (blocking == TileBlocking::Unchanged || cx < 0 || cx >= WALKABILITY_SIZE || cz < 0 ||
                cz >= WALKABILITY_SIZE) {
                continue;
            }
            city->walkability.cells[cx * WALKABILITY_SIZE + cz] =
                blocking == TileBlocking::Blocking ? BLOCKED : WALKABLE;
        }
    }
}
