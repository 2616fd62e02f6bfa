// The city as the grid paths read it (PathCity), and the path search of a
// vehicle, which keeps to the road and crossing tiles where it can.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct GridPath;

// Points the grid paths at the world's city: tile types, their categories and
// heights, the first traffic node of each tile (its flag byte is 1 for a node of
// a crossing) and the building tiles as line-of-sight obstacles.
void InstallCityForPaths();

// The walkability cell of a city tile: the city stands in the middle of the
// 512 grid, so tile t is cell t + 256 - CitySize / 2.
int32_t TileToPathCell(int32_t tile);

// A vehicle's path from `start` to `goal`: searched over the road and crossing
// tiles alone when such a path exists, else over the whole walkability table;
// the tile `avoidX`, `avoidY` (the one just left; -1 for none) is blocked for the
// search. The road passes (SmoothPathOnRoads, AdjustPathForRoads) bend the
// result. Null when no path exists.
GridPath* CreateVehiclePath(Vec3 start, Vec3 goal, int32_t avoidX, int32_t avoidY);
