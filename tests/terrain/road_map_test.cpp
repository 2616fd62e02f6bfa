/*
 * Checks how a raw road map, together with base and building sites, becomes marked road points,
 * levelled ground and drawable triangles. LoadRAWRoadmap marks and counts the points and changes
 * the heights, and GenerateRoadGeometry builds RoadVertices from that result, so a test fills the
 * heights first, loads second and generates last. The grid, the count and the vertices are
 * globals, which is why the fixture resets them before a test runs.
 */
#include <cstring>
#include <string>
#include <vector>

#include "base/loading_progress.h"

#include "base/map_script.h"
#include "city/road_map.h"
#include "terrain_fixture.h"

namespace {

class RoadMap : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        std::memset(TerrainRoads.bytes, 0, sizeof TerrainRoads.bytes);
        RoadTileCount = 0;
        ReleaseRoadGeometry();
        // Sites far outside the grid flatten nothing.
        for (Vec3& base : sites.bases) base = {100000, 0, 100000};
        for (RoadmapSite& building : sites.buildings) building = {{100000, 0, 100000}, 30};
    }

    // One byte per grid point, with i along x as the major index. A second call in the same test
    // overwrites the first file.
    std::string RoadFile(const std::vector<std::pair<int, int>>& roads) {
        std::vector<uint8_t> bytes(HEIGHT_GRID_BYTES, 0);
        for (auto [i, j] : roads) bytes[i * HEIGHT_GRID_SIZE + j] = 1;
        return WriteBytes("1_Road.raw", bytes);
    }

    static uint8_t Road(int i, int j) { return TerrainRoads.bytes[i * HEIGHT_GRID_SIZE + j]; }

    RoadmapSites sites{};
};

TEST_F(RoadMap, OneRoadByteCountsNineTilesAndNineQuads) {
    Fill(100);
    LoadRAWRoadmap(RoadFile({{100, 100}}).c_str(), sites);
    EXPECT_EQ(RoadTileCount, 9);
    GenerateRoadGeometry();
    // The byte widens to the 3 x 3 points around it and each gives one quad: 9 * 6 = 54 vertices,
    // 54 / 3 = 18 triangles.
    ASSERT_EQ(RoadVertices.size(), 54u);
    EXPECT_EQ(RoadTriangleCount(), 18);
    // First quad: cell (99, 99), vertices C, A, B, B, D, C.
    const int expected[6][2] = {{99, 100}, {99, 99}, {100, 99}, {100, 99}, {100, 100}, {99, 100}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(RoadVertices[k].position[0], World(expected[k][0])) << k;
        EXPECT_FLOAT_EQ(RoadVertices[k].position[2], World(expected[k][1])) << k;
        EXPECT_FLOAT_EQ(RoadVertices[k].position[1], 100.0f);
        EXPECT_FLOAT_EQ(RoadVertices[k].normal[1], 1.0f);
        EXPECT_FLOAT_EQ(RoadVertices[k].uv1[0], 99.0f);
    }
}

TEST_F(RoadMap, RoadsAreSmoothedIntoTheGroundThenTheLandscapeOnce) {
    // Nine heights summing to 98 around the road point average to 10, truncated.
    Fill(0);
    for (int a = 199; a <= 201; ++a)
        for (int b = 199; b <= 201; ++b) Height(a, b) = 10;
    Height(200, 200) = 18;
    Height(300, 300) = 90;  // a lone peak far from any road
    LoadRAWRoadmap(RoadFile({{200, 200}}).c_str(), sites);
    // The road pass writes 10 into the nine points; the final pass averages again.
    EXPECT_EQ(Height(200, 200), 10);
    // A second pass would take (301, 301) down to 40 / 9 = 4, and averaging in place would lift
    // (300, 300) above 10, because neighbours already smoothed would add to its sum.
    EXPECT_EQ(Height(300, 300), 10);  // 90 / 9
    EXPECT_EQ(Height(301, 301), 10);
    EXPECT_EQ(Height(0, 0), 0);
}

TEST_F(RoadMap, BasesFlattenAndMarkTheirSurroundings) {
    Fill(80);
    sites.bases[0] = {World(256), 120.7f, World(256)};
    LoadRAWRoadmap(RoadFile({}).c_str(), sites);
    struct Case {
        int offsetCells;  // along x from the base
        uint8_t road;
        uint8_t height;
    } cases[] = {
        {0, 255, 120},   // centre: road and the base's height
        {26, 255, 120},  // 208 units: inside 210
        {28, 0, 80},     // 224 units: flattened, not road, but the smoothing mixes in 80s
        {40, 0, 80},     // 320 units: untouched
    };
    for (const Case& c : cases) EXPECT_EQ(Road(256 + c.offsetCells, 256), c.road) << c.offsetCells;
    EXPECT_EQ(Height(256, 256), 120);
    // The smoothing also reads the neighbour at 27 cells, 216 units out, so the levelled ground
    // must reach past the road's 210 for this to stay 120.
    EXPECT_EQ(Height(256 + 26, 256), 120);
    EXPECT_EQ(Height(256 + 40, 256), 80);
}

TEST_F(RoadMap, BuildingKindsHaveTheirRadii) {
    const std::pair<uint8_t, float> radii[] = {{30, 40}, {31, 90}, {32, 16}, {33, 65}, {34, 20}, {35, 50}, {0, 50}};
    for (auto [kind, radius] : radii) EXPECT_EQ(EnvironmentBuildingRadius(kind), radius) << int(kind);
    Fill(80);
    sites.buildings[3] = {{World(100), 150, World(100)}, 33};
    LoadRAWRoadmap(RoadFile({}).c_str(), sites);
    EXPECT_EQ(Road(100 + 5, 100), 255);  // 40 < 45
    EXPECT_EQ(Road(100 + 6, 100), 0);    // 48: flattened only
    EXPECT_EQ(Height(100, 100), 150);
}

TEST_F(RoadMap, RoadsAtTheBorderCountMoreThanIsDrawn) {
    Fill(100);
    LoadRAWRoadmap(RoadFile({{511, 300}}).c_str(), sites);
    EXPECT_EQ(RoadTileCount, 6);  // points 510 and 511 on x
    GenerateRoadGeometry();
    // A quad needs a point on its far side, so point 511 starts none: cells 299 to 301 on z give 3
    // * 6 = 18 vertices.
    EXPECT_EQ(RoadVertices.size(), 18u);  // cell 510 only
    EXPECT_EQ(RoadTriangleCount(), 6);
}

TEST_F(RoadMap, AMissingOrShortRoadMapChangesNothing) {
    Fill(100);
    // The 7 and the 12 are markers. The count must drop to 0 while the grid keeps its 7, which a
    // partly copied file of ones would turn into 1.
    TerrainRoads.bytes[5] = 7;
    RoadTileCount = 12;
    std::vector<uint8_t> shortFile(1000, 1);
    const std::string paths[] = {dir + "/none.raw", WriteBytes("short.raw", shortFile)};
    for (const std::string& path : paths) {
        LoadRAWRoadmap(path.c_str(), sites);
        EXPECT_EQ(RoadTileCount, 0);
        EXPECT_EQ(TerrainRoads.bytes[5], 7);
        EXPECT_EQ(TerrainRoads.bytes[1000], 0);
        EXPECT_EQ(Height(100, 100), 100);
    }
    GenerateRoadGeometry();
    EXPECT_TRUE(RoadVertices.empty());
}

// Lives at namespace scope because the hook lambda captures nothing and so can only reach
// variables of static storage.
std::vector<std::string> LoadingSteps;

TEST_F(RoadMap, RoadGeometryShowsItsLoadingStepsOnlyWhenThereIsARoad) {
    SetLoadingScreenHook([](const char* progress) { LoadingSteps.push_back(progress); });
    Fill(100);
    LoadRAWRoadmap(RoadFile({}).c_str(), sites);
    GenerateRoadGeometry();
    EXPECT_TRUE(LoadingSteps.empty()) << "no road, no loading frame";
    LoadRAWRoadmap(RoadFile({{100, 100}}).c_str(), sites);
    GenerateRoadGeometry();
    EXPECT_EQ(LoadingSteps, (std::vector<std::string>{"Processing...", "Generating Road Geometry"}));
    EXPECT_EQ(RoadVertices.size(), 54u);
    // The hook is global and would go on recording in later tests.
    SetLoadingScreenHook(nullptr);
}

}  // namespace
