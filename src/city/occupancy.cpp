/*
 * Answers two kinds of question on the ground plane: whether a unit stands close to a point, and
 * whether a point falls inside a building's footprint. The unit tests share one distance loop over
 * a caller's array of footings; the footprint test searches the tiles around the point. Nothing
 * here changes the city.
 */
#include "city/occupancy.h"

#include <algorithm>
#include <cmath>

#include "base/geometry.h"
#include "base/log.h"
#include "city/city.h"
#include "city/tile_types.h"

namespace {

bool AnyUnitNear(const UnitFooting* units, int count, float x, float z) {
    // A null array counts as having no units.
    for (int i = 0; units && i < count; ++i) {
        if (units[i].inUse != 1) {
            continue;
        }
        float dx = x - units[i].x;
        float dz = z - units[i].z;
        float squared = dx * dx + dz * dz;
        if (squared == 0.0f || FastSqrt(squared) < UNIT_NEAR_DISTANCE) {
            return true;
        }
    }
    return false;
}

// Tile types whose footprint makes ground impassable: buildings, large buildings
// and open ground, but not the empty building or the freeway.
bool FootprintBlocks(int type, uint8_t category) {
    if (type == TILE_EMPTY_BUILDING || type == 82) {
        return false;
    }
    return category == TILE_BUILDING || category == TILE_LARGE_BUILDING || category == TILE_OPEN_GROUND;
}

}  // namespace

int QuarterTurn(float rotation) {
    // NaN fails both comparisons and gives 0; the bounds also keep the conversion to int in range.
    if (!(rotation > -1.0e6f && rotation < 1.0e6f)) {
        return 0;
    }
    // The mask wraps whole turns and negative angles: 450 gives 5 and then 1, -90 gives -1 and
    // then 3. Division truncates, so 89 is still 0.
    return int(rotation / 90.0f) & 3;
}

uint8_t IsPointClearOfVehicles(const UnitFooting* vehicles, int count, float x, float, float z) {
    return AnyUnitNear(vehicles, count, x, z) ? 1 : 0;
}

uint8_t IsSpawnNodeClearOfActors(const CCity* city, int32_t node, const UnitFooting* actors, int count) {
    if (node < 0 || node >= city->humanNodes.count || !city->humanNodes.items) {
        WriteLog("CCity::[Human node %d is not in the list of %d nodes]", node, city->humanNodes.count);
        return 1;
    }
    const HumanNode& spot = city->humanNodes.items[node];
    return AnyUnitNear(actors, count, spot.position[0], spot.position[2]) ? 1 : 0;
}

uint8_t TileAreaPassable(const CCity* city, float x, float, float z) {
    int32_t cx = WorldToTile(x);
    int32_t cy = WorldToTile(z);
    int32_t half = CitySize / 2;
    // Clamping at the map's edge visits border tiles more than once, which cannot change the
    // answer.
    for (int32_t i = cx - 6; i < cx + 6; ++i) {
        int32_t tx = std::clamp(i, 0, CitySize - 1);
        for (int32_t j = cy - 6; j < cy + 6; ++j) {
            int32_t ty = std::clamp(j, 0, CitySize - 1);
            const MapTile* tile = GetTile(city, tx, ty);
            const TileType& row = TileTypes[tile->type];
            if (!row.model) {
                return 0;
            }
            if (!FootprintBlocks(tile->type, row.category)) {
                continue;
            }
            const float* box = row.footprint[QuarterTurn(tile->rotation)];
            // The box holds two opposite corners in tile units. Taking the absolute size and
            // working back from the centre makes their order irrelevant: -0.5 and 0.5, two tiles
            // from the middle, start at 1.5 tiles.
            float width = std::abs(box[3] - box[0]) * TILE_WORLD_SIZE;
            float depth = std::abs(box[5] - box[2]) * TILE_WORLD_SIZE;
            float cornerX =
                float(tx - half) * TILE_WORLD_SIZE + TILE_WORLD_SIZE * (box[0] + box[3]) * 0.5f - width * 0.5f;
            float cornerZ =
                float(ty - half) * TILE_WORLD_SIZE + TILE_WORLD_SIZE * (box[2] + box[5]) * 0.5f - depth * 0.5f;
            if (cornerX <= x && x <= cornerX + width && cornerZ <= z && z <= cornerZ + depth) {
                return 1;
            }
        }
    }
    return 0;
}
