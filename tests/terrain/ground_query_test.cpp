/*
 * Checks the ground height lookup, the heightmap loader and the terrain ray cast against small
 * terrains written straight into the shared height grid. Each test sets up the heights or the raw
 * file it needs and then asks one of the three for an answer. The expected values follow from grid
 * points 8 units apart starting at -2052, so grid point 256 lies at -4. Misses get as much
 * attention as hits: a height of 0 and TERRAIN_RAY_MISS are the two answers for "no ground here".
 */
#include <cmath>

#include "city/terrain.h"
#include "terrain_fixture.h"

namespace {

using GroundQuery = TerrainFixture;

// The points take in the low corner, a spot just short of the far edge at 2044, the middle of a
// cell (0, 0) and an exact grid point (-4, 4). The normal starts at 9 so that a lookup which
// forgot to write it would show.
TEST_F(GroundQuery, FlatGridGivesItsHeightAndAnUpNormalEverywhereInside) {
    Fill(70);
    const float points[][2] = {{0, 0}, {-2052, -2052}, {2043.9f, 2043.9f}, {13.7f, -999.2f}, {-4, 4}};
    for (const auto& p : points) {
        Vec3 normal{9, 9, 9};
        EXPECT_FLOAT_EQ(GetTerrainHeight(p[0], p[1], &normal), 70.0f) << p[0] << ", " << p[1];
        EXPECT_FLOAT_EQ(normal.x, 0.0f);
        EXPECT_FLOAT_EQ(normal.y, 1.0f);
        EXPECT_FLOAT_EQ(normal.z, 0.0f);
    }
}

// With the ground at 70, a result of 0 can only mean a miss. Each bad coordinate is tried on both
// axes, and the second call also shows that the normal may be null.
TEST_F(GroundQuery, PointsOffTheGridMissAndLeaveTheNormalUntouched) {
    Fill(70);
    // -2052.5 truncates into cell 0 but lies outside it; -3000 is clamped to cell 0;
    // 2044 and beyond is the last cell index, which has no far corner.
    const float xs[] = {-2052.5f, -3000.0f, 2044.0f, 2051.9f, 5000.0f, NAN};
    for (float x : xs) {
        Vec3 normal{9, 9, 9};
        EXPECT_EQ(GetTerrainHeight(x, 0.0f, &normal), 0.0f) << x;
        EXPECT_EQ(GetTerrainHeight(0.0f, x, nullptr), 0.0f) << x;
        EXPECT_EQ(normal.x, 9.0f);
    }
}

// The cell is split along the diagonal from h01 to h10, and each half is a plane through its own
// three corners. At (0.25, 0.25) the height is 10 + 10 + 5 = 25; at (0.75, 0.75), measured back
// from h11, it is 90 - 15 - 10 = 65. On the diagonal both planes give 40, so only the normal tells
// which triangle was chosen.
TEST_F(GroundQuery, SlopesInterpolateOnTheTwoTrianglesOfTheCell) {
    // Cell (300, 300): h00 = 10, h01 = 30, h10 = 50, h11 = 90.
    Height(300, 300) = 10;
    Height(300, 301) = 30;
    Height(301, 300) = 50;
    Height(301, 301) = 90;
    const float x0 = World(300), z0 = World(300);
    struct Case {
        float fx, fz, height;
        Vec3 normalDirection;
    } cases[] = {
        {0.25f, 0.25f, 10 + 0.25f * 40 + 0.25f * 20, {10 - 50, 8, 10 - 30}},  // first triangle
        {0.5f, 0.5f, 10 + 0.5f * 40 + 0.5f * 20, {10 - 50, 8, 10 - 30}},      // on the diagonal: first
        {0.75f, 0.75f, 90 + 0.25f * (30 - 90) + 0.25f * (50 - 90), {30 - 90, 8, 50 - 90}},
    };
    for (const Case& c : cases) {
        Vec3 normal{};
        float h = GetTerrainHeight(x0 + 8 * c.fx, z0 + 8 * c.fz, &normal);
        EXPECT_NEAR(h, c.height, 1e-3f) << c.fx;
        float length =
            std::sqrt(c.normalDirection.x * c.normalDirection.x + 64 + c.normalDirection.z * c.normalDirection.z);
        EXPECT_NEAR(normal.x, c.normalDirection.x / length, 1e-5f);
        EXPECT_NEAR(normal.y, 8 / length, 1e-5f);
        EXPECT_NEAR(normal.z, c.normalDirection.z / length, 1e-5f);
    }
}

// The last byte was 0 in the file and must come out as 19, like the first, which shows that the
// rescale runs to the end of the grid.
TEST_F(GroundQuery, RawHeightmapBytesAreRescaledOnce) {
    std::vector<uint8_t> raw(HEIGHT_GRID_BYTES, 0);
    const uint8_t in[] = {0, 40, 51, 52, 255};
    const uint8_t out[] = {19, 39, 43, 46, 147};
    for (int k = 0; k < 5; ++k) raw[k] = in[k];
    LoadRawHeightmap(WriteBytes("1.raw", raw).c_str());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(g_engine.m_heightGrid.heights[k], out[k]) << int(in[k]);
    EXPECT_EQ(g_engine.m_heightGrid.heights[HEIGHT_GRID_BYTES - 1], 19);
}

// A file one byte short is refused as a whole. A partial copy would already show at k = 0, where
// 200 or its rescaled value would replace 77.
TEST_F(GroundQuery, MissingOrShortHeightmapLeavesTheGridUnchanged) {
    Fill(77);
    LoadRawHeightmap((dir + "/none.raw").c_str());
    std::vector<uint8_t> shortFile(HEIGHT_GRID_BYTES - 1, 200);
    LoadRawHeightmap(WriteBytes("short.raw", shortFile).c_str());
    LoadRawHeightmap(WriteBytes("empty.raw", {}).c_str());
    for (int k = 0; k < HEIGHT_GRID_BYTES; k += 997) ASSERT_EQ(g_engine.m_heightGrid.heights[k], 77) << k;
}

// The ridge rises from 50 to 250 across cell 299, so a level ray at 55 meets the slope 5 / 200 of
// the way in, about 0.2 units past World(299). That is why the hit lies before the ridge line
// itself.
TEST_F(GroundQuery, RayCastFindsAWallAhead) {
    Fill(50);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(300, j) = 250;  // a ridge across x = World(300)
    Vec3 origin{World(260) + 3, 55, World(256) + 3};
    Vec3 hit = TerrainRayCast(origin, {1, 0, 0});
    EXPECT_GT(hit.x, World(299));
    EXPECT_LE(hit.x, World(300));
    EXPECT_NEAR(hit.y, 55, 1e-3f);
    EXPECT_NEAR(hit.z, origin.z, 1e-3f);
}

// A miss puts the marker in x and z. The NaN case must return it too, since a NaN result would
// compare unequal to it and pass for a hit. The parallel ray runs exactly at ground height, and
// touching the plane along its length does not count.
TEST_F(GroundQuery, RayCastMisses) {
    Fill(50);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(300, j) = 250;
    struct Case {
        const char* what;
        Vec3 origin, direction;
    } cases[] = {
        {"straight down stays in one cell", {0, 100, 0}, {0, -1, 0}},
        {"wall slope only behind the origin", {World(301) + 1, 55, 0}, {1, 0, 0}},
        {"parallel to the ground", {World(256), 50, 0}, {0, 0, 1}},
        {"not finite", {NAN, 55, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 hit = TerrainRayCast(c.origin, c.direction);
        EXPECT_EQ(hit.x, TERRAIN_RAY_MISS) << c.what;
        EXPECT_EQ(hit.z, TERRAIN_RAY_MISS) << c.what;
    }
}

TEST_F(GroundQuery, RayWalkStopsBeforeTheLastCells) {
    // A wall rising towards grid point 511 lies in cell 510, still tested; one rising
    // towards grid point 512 lies in cell 511, beyond the walk.
    const int wallPoints[] = {511, 512};
    const bool hits[] = {true, false};
    for (int k = 0; k < 2; ++k) {
        // Refilling removes the wall of the previous round, which would otherwise stop the second
        // ray at 511.
        Fill(50);
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(wallPoints[k], j) = 250;
        Vec3 hit = TerrainRayCast({World(500) + 3, 55, World(256) + 3}, {1, 0, 0});
        EXPECT_EQ(hit.x >= TERRAIN_RAY_MISS + 1, hits[k]) << wallPoints[k];
    }
}

}  // namespace
