// The illegal-business list: cells matched by truncation, the cap of 25 points,
// the visibility reset that empties it, and the cells labelled with their nearest point.
#include <gtest/gtest.h>

#include <cmath>

#include "base/geometry.h"
#include "city/tile_types.h"
#include "world/business_tiles.h"
#include "world/world_utility.h"
#include "world_fixture.h"

namespace {

TEST_F(WorldFixture, ABasementIsFoundOnTheListedCellByTruncation) {
    EXPECT_EQ(TileHasBasement(&g_city, 3.0f, 7.0f), 0);  // empty list
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 3.0f, 7.0f));
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 0.0f, 7.0f));
    struct Case {
        float x, y;
        uint8_t basement;
    } cases[] = {
        {3.9f, 7.2f, 1},  {3.0f, 7.0f, 1},  {4.0f, 7.0f, 0},
        {3.0f, 6.99f, 0}, {-0.5f, 7.0f, 1},  // toward zero: the cell of the point (0, 7)
        {-1.0f, 7.0f, 0}, {1e30f, 7.0f, 0}, {7.0f, -1e30f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TileHasBasement(&g_city, c.x, c.y), c.basement) << c.x << ", " << c.y;
}

TEST_F(WorldFixture, TheBusinessListHoldsTwentyFivePointsAndTheResetEmptiesIt) {
    for (int i = 0; i < CITY_BUSINESS_POINT_LIMIT; ++i) {
        ASSERT_TRUE(AddIllegalBusiness(&g_city, float(i), 1.0f));
    }
    EXPECT_FALSE(AddIllegalBusiness(&g_city, 99.0f, 1.0f));  // dropped, the list kept
    EXPECT_EQ(g_city.businessCount, CITY_BUSINESS_POINT_LIMIT);
    EXPECT_EQ(TileHasBasement(&g_city, 99.0f, 1.0f), 0);
    EXPECT_EQ(TileHasBasement(&g_city, 24.0f, 1.0f), 1);

    g_city.businessCount = 1000;  // a broken count reads only the list's own points
    EXPECT_EQ(TileHasBasement(&g_city, 24.0f, 1.0f), 1);
    EXPECT_FALSE(AddIllegalBusiness(&g_city, 99.0f, 1.0f));

    ResetVisibility(&g_city);
    EXPECT_EQ(g_city.businessCount, 0);
    EXPECT_EQ(TileHasBasement(&g_city, 0.0f, 1.0f), 0);
}

// An 8 x 8 city on the animation clock's zero frame, every byte set to a marker
// the labelling has to overwrite, and tile type 9 made water for the test.
class NearestBusinessTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        CitySize = 8;
        g_engine.m_animTime = 0.0f;
        g_city.businessCount = 0;
        savedCategory = TileTypes[WATER_TYPE].category;
        TileTypes[WATER_TYPE].category = TILE_WATER;
        for (int i = 0; i < CitySize * CitySize; ++i) {
            g_city.tiles[i].type = 0;
            g_city.tiles[i].nearestBusiness = MARKER;
        }
    }
    void TearDown() override {
        TileTypes[WATER_TYPE].category = savedCategory;
        WorldFixture::TearDown();
    }
    static uint8_t Nearest(int x, int y) { return GetTile(&g_city, x, y)->nearestBusiness; }

    static constexpr int WATER_TYPE = 9;
    static constexpr uint8_t MARKER = 77;
    uint8_t savedCategory = 0;
};

TEST_F(NearestBusinessTest, EachCellTakesItsNearestPointAndWaterKeepsItsByte) {
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 1.0f, 1.0f));
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 6.0f, 6.0f));
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 6.0f, 1.0f));
    GetTile(&g_city, 2, 2)->type = WATER_TYPE;
    GetTile(&g_city, 7, 7)->type = WATER_TYPE;
    AssignCellsToNearestBusiness(&g_city);

    struct Case {
        int x, y;
        uint8_t nearest;
    } cases[] = {
        {0, 0, 0}, {1, 1, 0}, {0, 7, 0},      {6, 6, 1},      {5, 7, 1},
        {7, 0, 2}, {6, 2, 2}, {2, 2, MARKER}, {7, 7, MARKER},  // water
    };
    for (const Case& c : cases) EXPECT_EQ(Nearest(c.x, c.y), c.nearest) << c.x << ", " << c.y;
}

TEST_F(NearestBusinessTest, ALaterPointMustBeatTheWholeCellsOfTheBest) {
    // From cell (0, 0): point 0 lies 3.9 away, kept as 3; point 1 at 3.2 does not
    // come under 3, point 2 at 2.5 does.
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 3.9f, 0.0f));
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 0.0f, 3.2f));
    AssignCellsToNearestBusiness(&g_city);
    EXPECT_EQ(Nearest(0, 0), 0);

    ASSERT_TRUE(AddIllegalBusiness(&g_city, 0.0f, 2.5f));
    AssignCellsToNearestBusiness(&g_city);
    EXPECT_EQ(Nearest(0, 0), 2);
}

TEST_F(NearestBusinessTest, AnEmptyListLabelsEveryLandCellNone) {
    GetTile(&g_city, 3, 4)->type = WATER_TYPE;
    AssignCellsToNearestBusiness(&g_city);
    for (int x = 0; x < CitySize; ++x) {
        for (int y = 0; y < CitySize; ++y) {
            EXPECT_EQ(Nearest(x, y), (x == 3 && y == 4) ? MARKER : TILE_OWNER_NONE) << x << ", " << y;
        }
    }
}

TEST_F(NearestBusinessTest, OnlyTheZeroFrameOfTheAnimationClockLabels) {
    ASSERT_TRUE(AddIllegalBusiness(&g_city, 1.0f, 1.0f));
    for (float t : {0.001f, 1.0f, 31.99f, -0.5f}) {
        g_engine.m_animTime = t;
        AssignCellsToNearestBusiness(&g_city);
        EXPECT_EQ(Nearest(0, 0), MARKER) << t;
    }
    g_engine.m_animTime = 0.0f;
    AssignCellsToNearestBusiness(&g_city);
    EXPECT_EQ(Nearest(0, 0), 0);
}

TEST(NearestBusinessDistance, TheTableRootStaysWithinOnePointTwoPercentOverTheGrid) {
    // Squared cell distances run from 1 to 2 * 511 * 511 on the largest city.
    for (int squared = 1; squared <= 2 * 511 * 511; squared += 97) {
        const float exact = std::sqrt(float(squared));
        const float fast = FastSqrt(float(squared));
        EXPECT_LE(fast, exact) << squared;
        EXPECT_GE(fast, exact * 0.988f) << squared;
    }
}

}  // namespace
