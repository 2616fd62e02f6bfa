// World-space paths over the path finder's cells: a polyline from a unit's exact
// start to its exact goal through the cells' centres on the ground, with a small
// random spread; the road passes that bend a vehicle's path to the roads; and the
// line-of-sight test against the building tiles around a point.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"

constexpr int32_t PATH_OWNER_ROBOT = 0;
constexpr int32_t PATH_OWNER_GANGSTER = 1;
constexpr int32_t PATH_OWNER_VEHICLE = 2;

struct GridPath {
    int32_t ownerKind;
    int32_t pointCount;  // n, the number of segments
    Vec2 startCell;
    Vec2 goalCell;
    std::vector<Vec3> worldPoints;      // n + 1, entry 0 the start, entry n the goal
    std::vector<Vec2> gridPoints;       // n + 1, the cells the points stand for
    std::vector<float> progress;        // n + 1, all 0 at creation
    std::vector<float> segmentLengths;  // n + 1; entry i from point i to i + 1
};

// What the path code reads of one city tile.
struct PathTileInfo {
    int32_t type;                            // index into the tile-type table
    uint8_t category;                        // the type's category byte
    float height;                            // the type's height
    uint8_t obstacle;                        // its TileObstacleFlags byte
    int32_t nodeCount;                       // traffic nodes on the tile
    uint8_t firstNodeFlag;                   // flag byte of its first traffic node
    int32_t firstNodeTileX, firstNodeTileY;  // the tile its first node names
};

// The city as the path code sees it; set by the city object. Without a tile
// query every tile reads as open ground with no traffic nodes.
struct GridPathCity {
    int32_t citySize;
    bool (*tile)(int32_t x, int32_t y, PathTileInfo* out);  // false outside the city
};
extern GridPathCity PathCity;

constexpr int32_t EMPTY_BUILDING_TILE = 100;
constexpr uint8_t TILE_CATEGORY_BUILDING = 2;
constexpr uint8_t TILE_CATEGORY_BUILDING_2 = 3;
constexpr uint8_t TILE_CATEGORY_VEHICLE_ROAD = 4;

// A new path from the start to the goal over the path finder's cells, or null
// when the goal cell lies outside 0 .. 511, the start cell outside the grid, or
// no path exists.
GridPath* CreatePath(int32_t ownerKind, Vec3 start, Vec3 goal, Vec2 startCell, Vec2 goalCell);
void FreePath(GridPath* path);

void SmoothPathOnRoads(GridPath* path);
void AdjustPathForRoads(GridPath* path);

// True when the segment from `from` to `to` passes clear of the obstacle building
// tiles within `range` tiles of its start.
bool GridLineOfSight(Vec3 from, Vec3 to, float range);

// True when the segment crosses one of the six faces of the box.
bool SegmentIntersectsBox(const Vec3& p0, const Vec3& p1, const Vec3& boxMin, const Vec3& boxMax);
