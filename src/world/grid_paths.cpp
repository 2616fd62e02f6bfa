/*
 * Turns the path finder's cells into a world-space polyline, bends that line along the roads, and
 * tests sight lines against building boxes. CreatePath runs the search and copies the cells out of
 * the finder's global state into a GridPath, which the caller gives back through FreePath. The two
 * road passes then move worldPoints in place and leave the other arrays alone. City tiles are read
 * through PathCity; without a tile query the road passes change nothing and every sight line is
 * clear.
 */
#include "world/grid_paths.h"

#include <cmath>
#include <cstdlib>

#include "base/geometry.h"
#include "base/log.h"
#include "city/terrain.h"
#include "world/path_finder.h"

GridPathCity PathCity{1, nullptr};

namespace {

constexpr float CELL_SIZE = 8.0f;
constexpr int32_t GRID_CENTRE = WALKABILITY_SIZE / 2;
constexpr float ROAD_SIDE_OFFSET = 7.0f;

// NaN fails both comparisons, so CreatePath turns it away before casting the cell to an integer.
bool InCellRange(float v) { return v >= 0.0f && v < float(WALKABILITY_SIZE); }

// Spread of an inner point: -4.0 to +3.999 units.
float RandomSpread() { return float(std::rand() % 8000 - 4000) / 1000.0f; }

bool TileAt(int32_t x, int32_t y, PathTileInfo* info) {
    if (!PathCity.tile || x < 0 || y < 0 || x >= PathCity.citySize || y >= PathCity.citySize) return false;
    return PathCity.tile(x, y, info);
}

// The city tile of a world point, clamped into the city.
void WorldTile(const Vec3& p, int32_t* x, int32_t* y) {
    int32_t half = PathCity.citySize / 2;
    auto tile = [&](float c) {
        // Tiles are centred on multiples of 8 units, hence the added half. With a city of 100
        // tiles, c = 0 gives 50.5 and tile 50, which spans -4 up to just under 4; c = 4 gives 51.0
        // and tile 51.
        double t = double(c) * 0.125 + half + 0.5;
        // The negated test sends NaN to tile 0 as well, and both limits are applied before the
        // cast, so a huge coordinate cannot overflow it.
        if (!(t > 0.0)) return int32_t(0);
        if (t >= double(PathCity.citySize - 1)) return PathCity.citySize - 1;
        return int32_t(t);
    };
    *x = tile(p.x);
    *y = tile(p.z);
}

Vec3 Mid(const Vec3& a, const Vec3& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }

// Straight runs take the midpoint of their neighbours; corners are eased.
void SmoothPoint(GridPath* path, int i) {
    // Needs a neighbour on both sides, so i must lie in 1 .. pointCount - 1. Callers go upwards,
    // so the point before may already have been moved. For x values 0, 10, 16 a straight run moves
    // the middle to 8, a corner only to 9.6.
    const Vec2& before = path->gridPoints[i - 1];
    const Vec2& after = path->gridPoints[i + 1];
    Vec3& p = path->worldPoints[i];
    const Vec3& a = path->worldPoints[i - 1];
    const Vec3& b = path->worldPoints[i + 1];
    if (before.x == after.x || before.y == after.y) {
        p = Mid(a, b);
    } else {
        p = {0.1f * a.x + 0.8f * p.x + 0.1f * b.x, 0.1f * a.y + 0.8f * p.y + 0.1f * b.y,
             0.1f * a.z + 0.8f * p.z + 0.1f * b.z};
    }
}

// Whether the first traffic node of grid point i's tile names a tile of the
// vehicle-road category and has the wanted flag byte.
bool OnVehicleRoad(const PathTileInfo& tile, uint8_t wantedFlag) {
    if (tile.nodeCount <= 0 || tile.firstNodeFlag != wantedFlag) return false;
    PathTileInfo nodeTile{};
    if (!TileAt(tile.firstNodeTileX, tile.firstNodeTileY, &nodeTile)) return false;
    return nodeTile.category == TILE_CATEGORY_VEHICLE_ROAD;
}

// Finds the fraction t at which the segment meets the plane of one face, then checks that the
// other two coordinates there lie within the box. From x = 0 to x = 10 a face at x = 4 gives t =
// 0.4.
bool FaceHit(const Vec3& p0, const Vec3& p1, int axis, float g, const Vec3& lo, const Vec3& hi) {
    const float a0[3] = {p0.x, p0.y, p0.z};
    const float a1[3] = {p1.x, p1.y, p1.z};
    const float mn[3] = {lo.x, lo.y, lo.z};
    const float mx[3] = {hi.x, hi.y, hi.z};
    float change = a1[axis] - a0[axis];
    // A segment parallel to the face has no single crossing, and the division below would be by
    // zero.
    if (change == 0.0f) return false;
    float t = (g - a0[axis]) / change;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    for (int other = 0; other < 3; ++other) {
        if (other == axis) continue;
        float v = a0[other] + t * (a1[other] - a0[other]);
        if (v < mn[other] || v > mx[other]) return false;
    }
    return true;
}

}  // namespace

GridPath* CreatePath(int32_t ownerKind, Vec3 start, Vec3 goal, Vec2 startCell, Vec2 goalCell) {
    if (!InCellRange(goalCell.x) || !InCellRange(goalCell.y)) return nullptr;
    if (!InCellRange(startCell.x) || !InCellRange(startCell.y)) {
        WriteLog("CGameWorld::[CreatePath: start cell (%.1f, %.1f) lies outside the grid]", startCell.x, startCell.y);
        return nullptr;
    }
    int result = FindPath(int32_t(startCell.x), int32_t(startCell.y), int32_t(goalCell.x), int32_t(goalCell.y));
    if (result == PATH_NONE) return nullptr;

    GridPath* path = new GridPath{};
    path->ownerKind = ownerKind;
    path->startCell = startCell;
    path->goalCell = goalCell;
    const int32_t cells = PathState.length;
    if (cells < 2) {
        path->pointCount = 2;
        // Storing the goal twice gives even the shortest path two segments and the pointCount + 1
        // points that the arrays promise.
        path->worldPoints = {start, goal, goal};
        path->gridPoints = {startCell, startCell, goalCell};
        path->progress.assign(3, 0.0f);
        float length = GetPointDistance(start.x, start.y, start.z, goal.x, goal.y, goal.z);
        path->segmentLengths.assign(3, length);
        return path;
    }
    path->pointCount = cells;
    // This fill does not survive: the loop writes points 1 to cells - 1, and the two ends are set
    // after it.
    path->worldPoints.assign(size_t(cells) + 1, Vec3{0.001f, 0.001f, 0.0099f});
    path->gridPoints.assign(size_t(cells) + 1, Vec2{0.0f, 0.0f});
    path->progress.assign(size_t(cells) + 1, 0.0f);
    path->segmentLengths.assign(size_t(cells) + 1, 0.0f);
    path->gridPoints[0] = startCell;
    for (int32_t i = 1; i < cells; ++i) {
        int32_t cx = GetPathCellX(i), cz = GetPathCellY(i);
        path->gridPoints[i] = {float(cx), float(cz)};
        // The grid's centre cell is world 0, so four cells past it is 32 units. The spread stays
        // within half a cell, which keeps the point inside its own cell.
        float x = float(cx - GRID_CENTRE) * CELL_SIZE + RandomSpread();
        float z = float(cz - GRID_CENTRE) * CELL_SIZE;
        float y = GetTerrainHeight(x, z);
        z += RandomSpread();
        path->worldPoints[i] = {x, y, z};
    }
    path->gridPoints[cells] = {float(GetPathCellX(cells)), float(GetPathCellY(cells))};
    // The ends are the exact positions, not cell centres, and must be in place before the lengths
    // are measured. With 5 cells there are 6 points, lengths 0 to 4 are filled and the last entry
    // stays 0.
    path->worldPoints[0] = start;
    path->worldPoints[cells] = goal;
    for (int32_t i = 0; i < cells; ++i) {
        const Vec3& a = path->worldPoints[i];
        const Vec3& b = path->worldPoints[i + 1];
        path->segmentLengths[i] = GetPointDistance(a.x, a.y, a.z, b.x, b.y, b.z);
    }
    return path;
}

void FreePath(GridPath* path) { delete path; }

void SmoothPathOnRoads(GridPath* path) {
    if (!path) return;
    for (int32_t i = 1; i < path->pointCount; ++i) {
        PathTileInfo tile{};
        // Grid points are cells of the 512 grid, in whose middle the city stands:
        // cell c holds tile c - 256 + half. Cells outside the city count for nothing.
        const int32_t shift = GRID_CENTRE - PathCity.citySize / 2;
        if (!TileAt(int32_t(path->gridPoints[i].x) - shift, int32_t(path->gridPoints[i].y) - shift, &tile)) continue;
        // Flag 0 is smoothed here, flag 1 in the last pass of AdjustPathForRoads.
        if (OnVehicleRoad(tile, 0)) SmoothPoint(path, i);
    }
}

// Works in three passes whose order matters: part points that coincide, shift points to the side
// of the road, then smooth the shifted line. Tiles are looked up from the points' current
// positions, so a shift can change which tile a later pass sees.
void AdjustPathForRoads(GridPath* path) {
    if (!path || PathCity.citySize <= 0) return;
    const int32_t n = path->pointCount;
    std::vector<Vec3>& p = path->worldPoints;
    auto tileOf = [&](int i, PathTileInfo* info) {
        int32_t x = 0, y = 0;
        WorldTile(p[i], &x, &y);
        return TileAt(x, y, info);
    };
    for (int32_t i = 1; i <= n - 2; ++i) {
        PathTileInfo tile{};
        if (!tileOf(i, &tile) || tile.nodeCount <= 0) continue;
        // A point lying exactly on its successor would give the next pass no direction of travel,
        // so it is drawn halfway back to its predecessor.
        if (tile.firstNodeFlag == 1 && tile.category != TILE_CATEGORY_VEHICLE_ROAD && p[i].x == p[i + 1].x &&
            p[i].y == p[i + 1].y && p[i].z == p[i + 1].z) {
            p[i] = Mid(p[i], p[i - 1]);
        }
    }
    // Kept from point to point: where a step has no x or z change the last direction still
    // applies, and -1 means no shift yet.
    int direction = -1;  // 0 +z, 1 +x, 2 -z, 3 -x
    for (int32_t i = 0; i <= n - 2; ++i) {
        PathTileInfo tile{};
        if (!tileOf(i, &tile) || tile.nodeCount <= 0 || tile.firstNodeFlag != 1 ||
            tile.category == TILE_CATEGORY_VEHICLE_ROAD) {
            continue;
        }
        // The first test that holds wins, so a step towards both +z and +x counts as +z. Point i +
        // 1 is still unshifted here, so the shifts do not disturb the comparison.
        if (p[i].z < p[i + 1].z)
            direction = 0;
        else if (p[i].x < p[i + 1].x)
            direction = 1;
        else if (p[i + 1].z < p[i].z)
            direction = 2;
        else if (p[i + 1].x < p[i].x)
            direction = 3;
        // The signs keep the shift on one side of travel: heading +z moves a point to +x, and a
        // quarter turn to heading +x moves it to -z.
        switch (direction) {
            case 0:
                p[i].x += ROAD_SIDE_OFFSET;
                break;
            case 1:
                p[i].z -= ROAD_SIDE_OFFSET;
                break;
            case 2:
                p[i].x -= ROAD_SIDE_OFFSET;
                break;
            case 3:
                p[i].z += ROAD_SIDE_OFFSET;
                break;
            default:
                break;
        }
    }
    for (int32_t i = 1; i <= n - 1; ++i) {
        PathTileInfo tile{};
        if (!tileOf(i, &tile)) continue;
        if (OnVehicleRoad(tile, 1)) SmoothPoint(path, i);
    }
}

// A segment wholly inside the box crosses no face and gives false.
bool SegmentIntersectsBox(const Vec3& p0, const Vec3& p1, const Vec3& boxMin, const Vec3& boxMax) {
    return FaceHit(p0, p1, 0, boxMin.x, boxMin, boxMax) || FaceHit(p0, p1, 0, boxMax.x, boxMin, boxMax) ||
           FaceHit(p0, p1, 1, boxMin.y, boxMin, boxMax) || FaceHit(p0, p1, 1, boxMax.y, boxMin, boxMax) ||
           FaceHit(p0, p1, 2, boxMin.z, boxMin, boxMax) || FaceHit(p0, p1, 2, boxMax.z, boxMin, boxMax);
}

bool GridLineOfSight(Vec3 from, Vec3 to, float range) {
    const int32_t size = PathCity.citySize;
    const int32_t half = size / 2;
    float cx = from.x * 0.125f + float(half) + 0.5f;
    float cz = from.z * 0.125f + float(half) + 0.5f;
    // Positions or ranges that are not finite count as a clear view, since they cannot be turned
    // into tile bounds.
    if (!std::isfinite(cx) || !std::isfinite(cz) || !std::isfinite(range)) return true;
    auto low = [](float v) { return v > 0.0f ? int32_t(std::fmin(v, 1.0e6f)) : 0; };
    float xEnd = std::fmin(cx + range, float(size - 1));
    float zEnd = std::fmin(cz + range, float(size - 1));
    // Scans the square of tiles around the start, so buildings beyond the range do not block the
    // view even when the target lies behind them. With a city of 100 tiles, from.x = 0 and range
    // 3, cx is 50.5 and x runs from 47 to 53.
    for (int32_t x = low(cx - range); float(x) < xEnd; ++x) {
        for (int32_t y = low(cz - range); float(y) < zEnd; ++y) {
            PathTileInfo tile{};
            if (!TileAt(x, y, &tile)) continue;
            if (tile.type == EMPTY_BUILDING_TILE || tile.obstacle != 1) continue;
            if (tile.category != TILE_CATEGORY_BUILDING && tile.category != TILE_CATEGORY_BUILDING_2) continue;
            // The box uses the same centring as WorldTile: with half = 50, tile 53 spans 20 to 28.
            // It stands on y = 0, not on the terrain height.
            Vec3 lo{CELL_SIZE * float(x - half) - 4.0f, 0.0f, CELL_SIZE * float(y - half) - 4.0f};
            Vec3 hi{CELL_SIZE * float(x - half) + 4.0f, tile.height, CELL_SIZE * float(y - half) + 4.0f};
            if (SegmentIntersectsBox(from, to, lo, hi)) return false;
        }
    }
    return true;
}
