// Placement of the terrain's vegetation: the acceptance rules on the height
// grid, the walkability it blocks, the cap of "FoliageDensity", and the same rows
// again under the same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/map_script.h"
#include "city/city.h"
#include "city/height_grid.h"
#include "city/terrain_build.h"
#include "city/walkability.h"
#include "game/game_engine.h"
#include "world/vegetation_table.h"

namespace {

// Gives each test flat ground at height 60, which accepts objects, with nothing blocked and no
// rows placed. The height grid, walkability, table and console are globals, so a test that changes
// them relies on this setup to clear up after it.
class VegetationPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        g_engine.m_logging = 1;
        // ConsoleHas searches all the lines, so text left by an earlier test would count as a hit.
        g_engine.m_console.Reset();
        Flat(60);
        std::memset(g_city.walkability.cells, 0, sizeof(g_city.walkability.cells));
        // Placement and the checks have to look at the same grid, so the global pointer is set to
        // the city's own cells.
        CityWalkability = &g_city.walkability;
        VegetationRowCount = 0;
    }
    static void Flat(uint8_t h) { std::memset(g_heightGrid.heights, h, sizeof(g_heightGrid.heights)); }
    // Adds up the blocking of all cells. Two objects in one cell still count as two, which a count
    // of blocked cells would miss.
    static long WalkabilitySum() {
        long sum = 0;
        for (uint8_t b : g_city.walkability.cells) sum += b;
        return sum;
    }
    static bool ConsoleHas(const std::string& text) {
        for (int i = 0; i < CONSOLE_LINE_COUNT; ++i)
            if (std::string(g_engine.m_console.m_lines[i]).find(text) != std::string::npos) return true;
        return false;
    }
};

// Level ground is accepted above 55 and below 70. The cases try both limits exactly, and then a
// slope whose heights would all be accepted on level ground.
TEST_F(VegetationPlacement, GroundRulesDecideWhereObjectsStand) {
    struct Case {
        const char* name;
        uint8_t ground;
        bool steep;
        int32_t placed;
    };
    const Case cases[] = {
        {"high level ground takes every object", 60, false, 50},
        {"ground at 55 or below stays bare", 55, false, 0},
        {"raw heights of 70 or more stay bare", 70, false, 0},
        {"steep ground stays bare", 60, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flat(c.ground);
        if (c.steep) {
            // Every second line of the grid rises to 68 while its neighbours stay at 60. Both
            // heights lie inside the accepted range, so only the step of 8 between them can refuse
            // an object.
            for (int i = 0; i < HEIGHT_GRID_SIZE; i += 2)
                for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = 68;
        }
        // SetUp runs once for the whole table, so the blocking left by the previous case has to go
        // before the sum is compared.
        std::memset(g_city.walkability.cells, 0, sizeof(g_city.walkability.cells));
        std::srand(3);
        EXPECT_EQ(PlaceVegetation(50), c.placed);
        EXPECT_EQ(VegetationRowCount, c.placed);
        EXPECT_EQ(WalkabilitySum(), c.placed);  // one step of blocking per object
    }
}

// Uses 2000 objects so that the bounds are tried widely and all three kinds turn up under this
// seed.
TEST_F(VegetationPlacement, RowsHoldAPointOnTheMapItsGroundAndAKind) {
    std::srand(11);
    ASSERT_EQ(PlaceVegetation(2000), 2000);
    bool kinds[3] = {};
    for (int n = 0; n < VegetationRowCount; ++n) {
        const float* row = VegetationRows[n];
        // The grid points run from (0 - 256) * 8 = -2048 to (511 - 256) * 8 = 2040; the bounds
        // allow 2 units more on each side.
        ASSERT_GE(row[0], -2050.0f);
        ASSERT_LE(row[0], 2042.0f);
        ASSERT_GE(row[2], -2050.0f);
        ASSERT_LE(row[2], 2042.0f);
        ASSERT_FLOAT_EQ(row[1], 60.0f);
        ASSERT_GE(row[3], 0.0f);
        ASSERT_LE(row[3], 2.0f);
        kinds[int(row[3])] = true;
        // The object's own cell is blocked.
        const int i = int(row[0] / 8.0f + 256.5f), j = int(row[2] / 8.0f + 256.5f);
        // At least 1, not exactly 1, because several objects may share a cell.
        ASSERT_GE(g_city.walkability.cells[(i > 511 ? 511 : i) * WALKABILITY_SIZE + (j > 511 ? 511 : j)], 1);
    }
    EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]);
}

TEST_F(VegetationPlacement, TheSameSeedPlacesTheSameRows) {
    // Half the map is too low, so objects take several tries each.
    for (int i = 0; i < 256; ++i) std::memset(&g_heightGrid.heights[i * HEIGHT_GRID_SIZE], 20, HEIGHT_GRID_SIZE);
    std::srand(42);
    const int32_t first = PlaceVegetation(500);
    // A copy is needed because the next placement writes over the table.
    std::vector<float> rows(&VegetationRows[0][0], &VegetationRows[0][0] + first * 4);
    // The next random number shows how far the placement moved the generator. If it matches after
    // the second run, both runs used up equally many numbers.
    const int after = std::rand();

    std::srand(42);
    ASSERT_EQ(PlaceVegetation(500), first);
    EXPECT_EQ(std::vector<float>(&VegetationRows[0][0], &VegetationRows[0][0] + first * 4), rows);
    EXPECT_EQ(std::rand(), after);

    std::srand(43);
    PlaceVegetation(500);
    EXPECT_NE(std::vector<float>(&VegetationRows[0][0], &VegetationRows[0][0] + first * 4), rows);
}

TEST_F(VegetationPlacement, ObjectsThatFindNoSpotAreLeftOut) {
    // Only one column of cells is high enough: most objects give up after their tries.
    Flat(10);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
        // Two neighbouring lines are raised so that there is a level strip between them; a single
        // line would have a steep drop on both sides.
        g_heightGrid.heights[300 * HEIGHT_GRID_SIZE + j] = 60;
        g_heightGrid.heights[301 * HEIGHT_GRID_SIZE + j] = 60;
    }
    // A value far outside the map. If row 5 is among the placed ones, the position check below
    // fails unless the row was written afresh.
    VegetationRows[5][0] = 12345.0f;
    std::srand(8);
    const int32_t placed = PlaceVegetation(20);
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 20);
    // 300 * 8 - 2052 = 348, so x has to lie between 340 and 356, around the raised lines.
    for (int n = 0; n < placed; ++n) EXPECT_NEAR(VegetationRows[n][0], 300 * 8 - 2052, 8.0f);
}

TEST_F(VegetationPlacement, TheMapsFoliageDensityIsCappedAtTheTablesSize) {
    // 16384 + 5000 = 21384, the number expected in the printed warning.
    MapSettings.foliageDensity = VEGETATION_ROW_LIMIT + 5000;
    testing::internal::CaptureStdout();
    PlaceTerrainVegetation();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("FoliageDensity 21384 is above the 16384"), std::string::npos) << out;
    EXPECT_EQ(VegetationRowCount, VEGETATION_ROW_LIMIT);
    EXPECT_TRUE(ConsoleHas("Placed 16384 of 16384 environment objects"));

    // A negative density counts as none, and the rows of the previous placement are dropped as
    // well.
    MapSettings.foliageDensity = -4;
    PlaceTerrainVegetation();
    EXPECT_EQ(VegetationRowCount, 0);
}

}  // namespace
