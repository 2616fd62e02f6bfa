// Traffic brought to life around the camera: cells of the city turn active near
// the view (or when their counter says so), a road cell that turns active may
// receive a vehicle on one of its free road nodes, and vehicles on cells that are
// no longer active leave the world.
#pragma once

#include <cstdint>

class CCity;

// The two per-cell bytes of MapTile::worldBytes this pass keeps.
constexpr int TILE_BYTE_ACTIVE = 0;     // 1 while the cell is active
constexpr int TILE_BYTE_NEAR_VIEW = 1;  // 1 for busy road cells right around the view

constexpr int32_t POPULATION_VIEW_REACH = 8;   // cells around the view's cell that turn active
constexpr int32_t POPULATION_NEAR_REACH = 3;   // cells around it that count as near
constexpr int32_t POPULATION_BUSY_COUNT = 15;  // a counter above this keeps a cell active
constexpr int32_t POPULATION_VEHICLE_TYPES = 29;

// Non-zero: cells around the view's cell turn active (else only busy ones do).
extern int32_t PopulateAroundView;

// The view's cell: the city cell under the camera, clamped to the grid.
void ViewCellOfCamera(int32_t* column, int32_t* row);
// One pass over the city's cells; nothing while a menu holds the world, the city
// editor runs or the client is connected to a server.
void PopulateCellsNearCamera(CCity* city);
