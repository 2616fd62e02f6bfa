// The illegal-business list: cells matched by truncation, the cap of 25 points,
// and the visibility reset that empties it.
#include <gtest/gtest.h>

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

}  // namespace
