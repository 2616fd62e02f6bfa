/*
 * Marks each city cell as active or not and lets the traffic follow. The active byte carries state
 * from one pass to the next: its old value shows that a cell has just turned active, which is the
 * only moment a vehicle may be placed there. Vehicles are removed in a second loop, once all cells
 * carry their new flags. Without a camera the middle of the grid serves as the view.
 */
#include "world/cell_population.h"

#include <cstdlib>

#include "city/city.h"
#include "city/tile_types.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/world_links.h"

int32_t PopulateAroundView = 0;

namespace {

constexpr uint8_t LANDMARK_TILE_TYPE = 107;

// The cell under a camera coordinate (the camera keeps minus its world position),
// on the city's own grid and clamped to it.
int32_t ViewCellOf(float stored) {
    // A cell is 8 units wide and centred on a multiple of 8. A stored -80 is world 80: 10 +
    // CitySize / 2 + 0.5, cut to the cell ten past the middle.
    const float cell = -stored * 0.125f + float(CitySize / 2) + 0.5f;
    // Written as a negated test so that NaN also ends at 0 and never reaches the integer cast.
    if (!(cell >= 0.0f)) return 0;
    if (cell >= float(CitySize - 1)) return CitySize > 0 ? CitySize - 1 : 0;
    return static_cast<int32_t>(cell);
}

bool Within(int32_t x, int32_t y, int32_t viewX, int32_t viewY, int32_t reach) {
    // The reach is a square and not a circle: 8 covers 17 by 17 cells.
    return std::abs(x - viewX) <= reach && std::abs(y - viewY) <= reach;
}

// Puts a vehicle of a random type on a random free road node of the cell, in the
// first free slot; with chance 1 in 3.
void MaybeSpawnOnRoad(const CCity* city, const MapTile& tile) {
    if (std::rand() % 3 != 0) return;
    const TrafficNode* candidates[TILE_NODE_SLOTS];
    int32_t count = 0;
    // Capped at the size of candidates, so a larger count in the tile cannot write past the array.
    const int32_t nodes = tile.trafficNodeCount < TILE_NODE_SLOTS ? tile.trafficNodeCount : TILE_NODE_SLOTS;
    for (int32_t k = 0; k < nodes; ++k) {
        const int32_t id = tile.trafficNodes[k];
        if (!city->trafficNodes.items || id < 0 || id >= city->trafficNodes.count) continue;
        const TrafficNode& node = city->trafficNodes.items[id];
        // Nodes with a vehicle close by are left out. If none remains, the cell gets nothing and
        // has to turn inactive and active again for another chance.
        if (!IsPointNearVehicle(node.position[0], node.position[1], node.position[2])) candidates[count++] = &node;
    }
    if (count == 0) return;
    for (int32_t slot = 0; slot < WORLD_VEHICLE_COUNT; ++slot) {
        CVehicle& vehicle = g_world.m_vehicles[slot];
        // When all slots are taken the loop simply ends and no vehicle appears.
        if (vehicle.m_bInUse) continue;
        const int32_t type = std::rand() % POPULATION_VEHICLE_TYPES;
        const TrafficNode* node = candidates[std::rand() % count];
        SpawnVehicle(&vehicle, type, slot, node->position[0], node->position[1], node->position[2]);
        return;
    }
}

}  // namespace

void ViewCellOfCamera(int32_t* column, int32_t* row) {
    const float* camera = WorldCameraPosition();
    *column = camera ? ViewCellOf(camera[0]) : CitySize / 2;
    *row = camera ? ViewCellOf(camera[2]) : CitySize / 2;
}

void PopulateCellsNearCamera(CCity* city) {
    if (WorldMenuHold() || WorldEditorActive() || WorldClientConnected()) return;
    int32_t viewX = 0, viewY = 0;
    ViewCellOfCamera(&viewX, &viewY);
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            MapTile& tile = *GetTile(city, x, y);
            const uint8_t category = TileTypes[tile.type].category;
            const bool active = tile.counter > POPULATION_BUSY_COUNT ||
                                (PopulateAroundView != 0 && Within(x, y, viewX, viewY, POPULATION_VIEW_REACH));
            // Must read the active byte before it is overwritten below. In the other order a cell
            // would never look newly active and no vehicle would be placed.
            if (active && !tile.worldBytes[TILE_BYTE_ACTIVE] && category == TILE_ROAD && tile.trafficNodeCount != 0) {
                MaybeSpawnOnRoad(city, tile);
            }
            tile.worldBytes[TILE_BYTE_ACTIVE] = active ? 1 : 0;
            const bool roadLike =
                category == TILE_ROAD || category == TILE_INTERSECTION || tile.type == LANDMARK_TILE_TYPE;
            // Needs a counter of 16 or more even when PopulateAroundView is set, so a cell may be
            // active and close without counting as near.
            tile.worldBytes[TILE_BYTE_NEAR_VIEW] =
                tile.counter > POPULATION_BUSY_COUNT && Within(x, y, viewX, viewY, POPULATION_NEAR_REACH) && roadLike
                    ? 1
                    : 0;
        }
    }
    for (CVehicle& vehicle : g_world.m_vehicles) {
        if (!vehicle.m_bInUse) continue;
        const MapTile* tile = GetTile(city, WorldToTile(vehicle.m_vPosition[0]), WorldToTile(vehicle.m_vPosition[2]));
        // A vehicle that has left the grid has no tile and is removed as well.
        if (!tile || !tile->worldBytes[TILE_BYTE_ACTIVE]) ResetVehicle(&vehicle);
    }
}
