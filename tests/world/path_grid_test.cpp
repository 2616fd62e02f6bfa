/*
 * Checks the layer that turns cell paths into world-space paths, together with its line of sight
 * and road smoothing. CreatePath takes world positions and grid cells for both ends, searches the
 * table behind CityWalkability and returns a path that the caller hands back to FreePath. Tile
 * questions go through the callback in PathCity, so each test can supply a small made-up city.
 * Both are globals, set before a call and reset after each fixture test.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/game_engine.h"
#include "path_fixture.h"
#include "world/grid_paths.h"

namespace {

// Gives each test an open walkability table, flat ground at height 100 and a city with no tile
// callback.
class GridPaths : public ::testing::Test {
protected:
    void SetUp() override {
        DrawGrid(grid, {}, true);
        CityWalkability = &grid.table;
        std::memset(g_engine.m_heightGrid.heights, 100, sizeof g_engine.m_heightGrid.heights);
        PathCity = {1, nullptr};
    }
    void TearDown() override {
        // The table is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        CityWalkability = nullptr;
        PathCity = {1, nullptr};
    }
    TextGrid grid;
};

TEST_F(GridPaths, GoalCellsOutsideTheGridGiveNoPath) {
    // Each value defeats a careless range check: 512 is the first cell past the end, -0.5
    // truncates to the valid cell 0, NaN fails every ordered comparison, and 1e30 does not fit an
    // int.
    const Vec2 goals[] = {{512, 10}, {10, -0.5f}, {NAN, 3}, {3, 1e30f}};
    for (const Vec2& goal : goals) {
        EXPECT_EQ(CreatePath(PATH_OWNER_GANGSTER, {0, 0, 0}, {8, 0, 8}, {256, 256}, goal), nullptr) << goal.x;
    }
    EXPECT_EQ(CreatePath(PATH_OWNER_GANGSTER, {0, 0, 0}, {8, 0, 8}, {-3, 256}, {10, 10}), nullptr);
}

TEST_F(GridPaths, NeighbouringGoalGivesTheDirectThreePointPath) {
    // A long search first, so a stale bank would show.
    GridPath* longPath = CreatePath(PATH_OWNER_ROBOT, {0, 100, 0}, {80, 100, 80}, {256, 256}, {266, 266});
    ASSERT_NE(longPath, nullptr);
    FreePath(longPath);
    // An adjacent cell and the start cell itself get the same direct path.
    const Vec2 goals[] = {{257, 256}, {256, 256}};
    for (const Vec2& goalCell : goals) {
        Vec3 start{1, 100, 2}, goal{9, 100, 2};
        GridPath* path = CreatePath(PATH_OWNER_GANGSTER, start, goal, {256, 256}, goalCell);
        ASSERT_NE(path, nullptr);
        // The count is the index of the last point, so a path with count 2 holds three points.
        EXPECT_EQ(path->pointCount, 2);
        ASSERT_EQ(path->worldPoints.size(), 3u);
        EXPECT_EQ(path->worldPoints[0].x, 1.0f);
        EXPECT_EQ(path->worldPoints[2].x, 9.0f);
        // Each stored length here is about the whole distance from start to goal, 9 - 1 = 8.
        for (float length : path->segmentLengths) EXPECT_NEAR(length, 8.0f, 0.1f);
        FreePath(path);
    }
}

TEST_F(GridPaths, InnerPointsLieNearTheirCellCentresOnTheGround) {
    Vec3 start{0.5f, 100, 0.5f}, goal{80.5f, 100, 0.5f};
    GridPath* path = CreatePath(PATH_OWNER_GANGSTER, start, goal, {256, 256}, {266, 256});
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->pointCount, 10);
    ASSERT_EQ(path->worldPoints.size(), 11u);
    // The ends keep the exact positions passed in, 0.5 and 80.5, and are not moved to cell
    // centres.
    EXPECT_EQ(path->worldPoints[0].x, start.x);
    EXPECT_EQ(path->worldPoints[10].x, goal.x);
    for (int i = 1; i < 10; ++i) {
        // Cells are 8 units wide and cell 256 is centred on world 0, so cell 259 is centred on 24.
        float cx = (path->gridPoints[i].x - 256) * 8, cz = (path->gridPoints[i].y - 256) * 8;
        EXPECT_EQ(path->gridPoints[i].x, 256 + i);
        // Inner points may be off centre by up to half a cell.
        EXPECT_LE(std::fabs(path->worldPoints[i].x - cx), 4.0f);
        EXPECT_LE(std::fabs(path->worldPoints[i].z - cz), 4.0f);
        EXPECT_FLOAT_EQ(path->worldPoints[i].y, 100.0f);
    }
    for (int i = 0; i < 10; ++i) {
        const Vec3& a = path->worldPoints[i];
        const Vec3& b = path->worldPoints[i + 1];
        float d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        // Stored lengths may differ from the true distance by 1.3 percent, about 0.1 on a segment
        // of 8.
        EXPECT_NEAR(path->segmentLengths[i], d, d * 0.013f + 1e-4f);
    }
    for (float p : path->progress) EXPECT_EQ(p, 0.0f);
    FreePath(path);
    // Freeing a null path must be accepted.
    FreePath(nullptr);
}

TEST_F(GridPaths, UnreachableGoalGivesNoPath) {
    // Column 2 is blocked in all three rows and so is everything outside the drawing, so no way
    // leads round the wall.
    DrawGrid(grid, {"S.#..", "..#.T", "..#.."});
    EXPECT_EQ(CreatePath(PATH_OWNER_GANGSTER, {0, 0, 0}, {0, 0, 0}, {0, 0}, {1, 4}), nullptr);
}

// Only crossing a face counts, so a segment wholly inside the box gives false. The bounds are
// inclusive: running along the edge at y 10, z 0 gives true.
TEST(SegmentBox, FacesAreCrossedOrNot) {
    const Vec3 lo{0, 0, 0}, hi{8, 10, 8};
    struct Case {
        const char* what;
        Vec3 p0, p1;
        bool crosses;
    } cases[] = {
        {"through", {-5, 5, 4}, {13, 5, 4}, true},         {"stops short", {-5, 5, 4}, {-1, 5, 4}, false},
        {"over the top", {-5, 11, 4}, {13, 11, 4}, false}, {"into the box", {4, 5, -3}, {4, 5, 4}, true},
        {"inside only", {1, 1, 1}, {7, 7, 7}, false},      {"touches an edge", {-5, 10, 0}, {13, 10, 0}, true},
        {"beside", {-5, 5, 9}, {13, 5, 9}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentIntersectsBox(c.p0, c.p1, lo, hi), c.crosses) << c.what;
}

// A 16-tile city with one tall obstacle building at tile (10, 8).
bool CityTile(int32_t x, int32_t y, PathTileInfo* out) {
    *out = PathTileInfo{};
    out->type = 1;
    out->category = 1;
    if (x == 10 && y == 8) {
        out->type = 5;
        out->category = TILE_CATEGORY_BUILDING;
        out->height = 20;
        out->obstacle = 1;
    }
    return true;
}

TEST_F(GridPaths, LineOfSightIsCutByObstacleBuildingsInRange) {
    // With 16 tiles of 8 units centred on the world origin, tile 10 is centred on (10 - 8) * 8 =
    // 16. A start at x 0 lies in tile 8, two tiles from the building and within the range of 4.
    PathCity = {16, CityTile};
    // Tile (10, 8) spans x 12 .. 20 and z -4 .. 4 around centre (16, 0).
    EXPECT_FALSE(GridLineOfSight({0, 5, 0}, {30, 5, 0}, 4));
    EXPECT_TRUE(GridLineOfSight({0, 5, 20}, {30, 5, 20}, 4));  // passes beside it
    EXPECT_TRUE(GridLineOfSight({0, 25, 0}, {30, 25, 0}, 4));  // passes over it
    EXPECT_TRUE(GridLineOfSight({-40, 5, 0}, {30, 5, 0}, 2));  // out of range of the start
    // Without a tile callback no building can be found, so the line that was cut above is now
    // clear.
    PathCity = {16, nullptr};
    EXPECT_TRUE(GridLineOfSight({0, 5, 0}, {30, 5, 0}, 4));
}

TEST_F(GridPaths, PathsOffRoadsAreLeftAlone) {
    PathCity = {16, CityTile};
    GridPath* path = CreatePath(PATH_OWNER_VEHICLE, {0, 100, 0}, {40, 100, 40}, {256, 256}, {261, 261});
    ASSERT_NE(path, nullptr);
    // Both calls below work on the path in place, so the comparison needs a copy of the points.
    std::vector<Vec3> before = path->worldPoints;
    SmoothPathOnRoads(path);
    AdjustPathForRoads(path);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(path->worldPoints[i].x, before[i].x);
        EXPECT_EQ(path->worldPoints[i].z, before[i].z);
    }
    FreePath(path);
}

// Every tile is a vehicle road whose first node names the tile itself.
bool RoadTile(int32_t x, int32_t y, PathTileInfo* out) {
    *out = PathTileInfo{};
    out->category = TILE_CATEGORY_VEHICLE_ROAD;
    out->nodeCount = 1;
    out->firstNodeTileX = x;
    out->firstNodeTileY = y;
    return true;
}

TEST_F(GridPaths, StraightRunsOnRoadsTakeTheMidpoint) {
    // With 512 tiles the tile numbers match the cell numbers: world 0 is tile 256 as well as cell
    // 256.
    PathCity = {512, RoadTile};
    GridPath* path = CreatePath(PATH_OWNER_VEHICLE, {0, 100, 0}, {40, 100, 0}, {256, 256}, {261, 256});
    ASSERT_NE(path, nullptr);
    SmoothPathOnRoads(path);
    // Points 1 .. n - 1 now lie between their neighbours, so the run straightens.
    for (int i = 1; i < path->pointCount; ++i) EXPECT_LT(std::fabs(path->worldPoints[i].z), 4.0f);
    // Smoothing must leave the goal point where it was.
    EXPECT_EQ(path->worldPoints[path->pointCount].x, 40.0f);
    FreePath(path);
}

}  // namespace
