/*
 * Describes city tiles to the grid path code and finds vehicle paths on the walkability grid.
 * CreateVehiclePath narrows the shared walkability table to the roads, searches, and falls back to
 * the full table when that yields nothing. The table is changed in place during the search and put
 * back before returning, so nothing else may read or write it meanwhile.
 */
#include "world/path_city.h"

#include <cstring>
#include <memory>

#include "city/city.h"
#include "city/tile_types.h"
#include "world/game_world.h"
#include "world/grid_paths.h"

namespace {

constexpr uint8_t NODE_ON_CROSSING = 2;  // TrafficNode::laneAxis of a crossing's node

bool CityPathTile(int32_t x, int32_t y, PathTileInfo* out) {
    // Outside the city the answer is false and `out` stays as the caller left it.
    const MapTile* tile = GetTile(&g_world.m_city, x, y);
    if (!tile) return false;
    *out = PathTileInfo{};
    const TileType& type = TileTypes[tile->type];
    out->type = tile->type;
    out->category = type.category;
    out->height = type.height;
    out->obstacle = (type.category == TILE_BUILDING || type.category == TILE_LARGE_BUILDING) ? 1 : 0;
    const CityList<TrafficNode>& nodes = g_world.m_city.trafficNodes;
    out->nodeCount = tile->trafficNodeCount;
    const int32_t id = tile->trafficNodes[0];
    if (out->nodeCount > 0 && nodes.items && id >= 0 && id < nodes.count) {
        const TrafficNode& node = nodes.items[id];
        out->firstNodeFlag = node.laneAxis == NODE_ON_CROSSING ? 1 : 0;
        out->firstNodeTileX = node.tileX;
        out->firstNodeTileY = node.tileY;
    } else {
        // An invalid first node id is reported as no nodes at all, so a non-zero count means that
        // the first-node fields are filled.
        out->nodeCount = 0;
    }
    return true;
}

bool IsDrivable(uint8_t category) { return category == TILE_ROAD || category == TILE_INTERSECTION; }

int32_t CellOfWorld(float c) {
    const int32_t tile = WorldToTile(c);
    return TileToPathCell(tile);
}

// Runs the search with the table as it stands and bends the result to the roads.
GridPath* SearchAndBend(Vec3 start, Vec3 goal) {
    // World x and z become the grid's x and y; height plays no part in choosing the cells.
    const Vec2 startCell{float(CellOfWorld(start.x)), float(CellOfWorld(start.z))};
    const Vec2 goalCell{float(CellOfWorld(goal.x)), float(CellOfWorld(goal.z))};
    GridPath* path = CreatePath(PATH_OWNER_VEHICLE, start, goal, startCell, goalCell);
    if (!path) return nullptr;
    SmoothPathOnRoads(path);
    AdjustPathForRoads(path);
    return path;
}

}  // namespace

void InstallCityForPaths() { PathCity = GridPathCity{CitySize, CityPathTile}; }

// With a CitySize of 100, tile 0 is cell 206 and tile 99 is cell 305. The result is not bounded,
// so callers check it against the grid.
int32_t TileToPathCell(int32_t tile) { return tile + WALKABILITY_SIZE / 2 - CitySize / 2; }

GridPath* CreateVehiclePath(Vec3 start, Vec3 goal, int32_t avoidX, int32_t avoidY) {
    InstallCityForPaths();
    if (!CityWalkability) return nullptr;
    WalkabilityTable& table = *CityWalkability;
    auto saved = std::make_unique<WalkabilityTable>();
    std::memcpy(saved.get(), &table, sizeof(table));
    const int32_t avoidCell =
        avoidX >= 0 && avoidY >= 0 ? TileToPathCell(avoidX) * WALKABILITY_SIZE + TileToPathCell(avoidY) : -1;
    // Both coordinates are checked, not just the combined index: column 10 with y 512 would give
    // 10 * 512 + 512, which is cell (11, 0), and block the wrong place.
    const bool avoidInGrid = avoidCell >= 0 && avoidCell < WALKABILITY_BYTES && TileToPathCell(avoidX) >= 0 &&
                             TileToPathCell(avoidX) < WALKABILITY_SIZE && TileToPathCell(avoidY) >= 0 &&
                             TileToPathCell(avoidY) < WALKABILITY_SIZE;
    // First over the roads alone: every cell blocked but the walkable road and
    // crossing tiles of the city.
    std::memset(table.cells, BLOCKED, sizeof(table.cells));
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const MapTile* tile = GetTile(&g_world.m_city, x, y);
            const int32_t cx = TileToPathCell(x), cy = TileToPathCell(y);
            if (!tile || cx < 0 || cy < 0 || cx >= WALKABILITY_SIZE || cy >= WALKABILITY_SIZE) continue;
            const int32_t cell = cx * WALKABILITY_SIZE + cy;
            // Copies the saved value instead of marking the cell open, so a road cell that was
            // blocked stays blocked.
            if (IsDrivable(TileTypes[tile->type].category)) table.cells[cell] = saved->cells[cell];
        }
    }
    if (avoidInGrid) table.cells[avoidCell] = BLOCKED;
    GridPath* path = SearchAndBend(start, goal);
    if (!path) {
        std::memcpy(&table, saved.get(), sizeof(table));
        // The restore has just overwritten the avoided cell, so it is blocked again for the second
        // search.
        if (avoidInGrid) table.cells[avoidCell] = BLOCKED;
        path = SearchAndBend(start, goal);
    }
    // Runs whether or not a path was found. An early return added above, once the table has been
    // changed, would leave it narrowed or with the avoided cell blocked for later searches.
    std::memcpy(&table, saved.get(), sizeof(table));
    return path;
}
