/*
 * Checks the operations on the city grid and the conversions between tiles and world positions.
 * The tests prepare g_city directly, often with stale or out-of-range values, call one operation
 * and look at the cells, lists or return value. Tile (x, y) is stored at x * CitySize + y and lies
 * 8 world units from its neighbours, with tile CitySize / 2 centred at world 0. CitySize therefore
 * has to be set before cells are indexed or positions converted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "city/city_nodes.h"
#include "city/occupancy.h"
#include "city_fixture.h"

namespace {

using CityGridTest = CityFixture;

TEST_F(CityGridTest, SetTileMapsTypesAndIgnoresCellsOutsideTheGrid) {
    Undefine(7);
    struct Case {
        int type, x, y;
        int expectType, expectX, expectY;  // expectX -1: nothing may change
    };
    // The rows 120 and 121 mark the two sides of the upper limit: 120 is stored as it is, 121 is
    // replaced by 100.
    const Case cases[] = {
        {3, 4, 0, 0, -1, 0},                          // x = CitySize
        {3, 0, -1, 0, -1, 0},                         // y = -1
        {-5, 1, 1, 0, 1, 1},                          // at or below 0 becomes grass
        {200, 1, 2, 100, 1, 2},                       // past the count becomes the empty building
        {121, 2, 2, 100, 2, 2},                       // the placeholder row lies past the count too
        {120, 3, 3, 120, 3, 3}, {7, 2, 1, 0, -1, 0},  // no model: not even the rotation changes
    };
    for (const Case& c : cases) {
        SetCitySize(4);
        std::vector<std::string> before = GridText();
        SetTile(&g_city, c.type, c.x, c.y, 90);
        std::vector<std::string> after = GridText();
        // When nothing may change, the whole grid is compared, so a write that landed in some
        // other cell of it is noticed too.
        if (c.expectX < 0) {
            EXPECT_EQ(after, before) << c.type << " at " << c.x << "," << c.y;
        } else {
            EXPECT_EQ(Cell(c.expectX, c.expectY).type, c.expectType) << c.type;
            // The rotation asked for is stored even when the type was replaced.
            EXPECT_EQ(Cell(c.expectX, c.expectY).rotation, 90.0f) << c.type;
        }
    }
}

TEST_F(CityGridTest, SetTileResetsTheDerivedFieldsButKeepsTheCounter) {
    int lookups = 0;
    static int* seen;
    // The callback captures nothing, so it reaches the local counter through a static pointer.
    seen = &lookups;
    CityServices.findTileMeshByName = [](const char*) {
        ++*seen;
        return 7;
    };
    // The cell (1, 2), filled with values that differ from the defaults, so that each field
    // SetTile resets can be told from one it leaves alone.
    MapTile& tile = g_city.tiles[1 * CitySize + 2];
    tile.humanNodeCount = 3;
    tile.trafficNodeCount = 2;
    for (int i = 0; i < TILE_NODE_SLOTS; ++i) {
        tile.humanNodes[i] = i;
        tile.trafficNodes[i] = 10 + i;
    }
    tile.ownerX = tile.ownerY = 3;
    tile.businessKind = 4;
    tile.counter = 77;
    SetTile(&g_city, 2, 1, 2, 180);
    EXPECT_EQ(tile.type, 2);
    EXPECT_EQ(tile.group, 7);
    // One call of SetTile looks the mesh up once, and its result becomes the cell's group.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(tile.humanNodeCount, 0);
    EXPECT_EQ(tile.trafficNodeCount, 0);
    for (int i = 0; i < TILE_NODE_SLOTS; ++i) {
        EXPECT_EQ(tile.humanNodes[i], -1);
        EXPECT_EQ(tile.trafficNodes[i], -1);
    }
    EXPECT_EQ(tile.ownerX, 255);
    EXPECT_EQ(tile.ownerY, 255);
    EXPECT_EQ(tile.businessKind, 100);
    EXPECT_EQ(tile.counter, 77);
}

TEST_F(CityGridTest, ResetCityEmptiesGridHeightsListsAndPoints) {
    static int chunkClears;
    // Set apart from the declaration, because a static is initialised only once and would keep its
    // count if the test ran again in the same process.
    chunkClears = 0;
    CityServices.clearTerrainChunkFlags = [] { ++chunkClears; };
    SetTile(&g_city, 2, 3, 3, 270);
    Height(3, 3) = 40;
    Height(4, 4) = 41;  // outside the 4 x 4 grid: kept
    SetNamedPoint(&g_city, "Docks", 1, 1);
    g_city.namedPointCount = 3;
    // The test does not free these arrays; after the reset the list must no longer point to them.
    g_city.trafficNodes.items = new TrafficNode[2];
    g_city.trafficNodes.count = 2;
    g_city.humanNodes.items = new HumanNode[1];
    g_city.humanNodes.count = 1;
    static int released;
    released = 0;
    g_city.objects.items = new int[3];
    g_city.objects.count = 3;
    // The list holds untyped memory, so whoever fills it also supplies the function that frees it.
    // Here that is delete[] on an int pointer, matching the new int[3] above.
    g_city.objects.release = [](void* items) {
        ++released;
        delete[] static_cast<int*>(items);
    };

    ResetCity(&g_city);

    EXPECT_EQ(chunkClears, 1);
    EXPECT_EQ(GridText(), std::vector<std::string>(16, "0/0"));
    EXPECT_EQ(Height(3, 3), 0);
    EXPECT_EQ(Height(4, 4), 41);
    EXPECT_EQ(g_city.trafficNodes.items, nullptr);
    EXPECT_EQ(g_city.trafficNodes.count, 0);
    EXPECT_EQ(g_city.humanNodes.count, 0);
    // Exactly one release: none would leak the array and a second would free it twice.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(g_city.objects.items, nullptr);
    // The count was set to 3 above; the reset restores the full number of slots as well as
    // emptying them.
    EXPECT_EQ(g_city.namedPointCount, NAMED_POINT_COUNT);
    for (const NamedPoint& point : g_city.namedPoints) {
        EXPECT_EQ(point.used, 0);
        EXPECT_STREQ(point.name, "Point not named");
        EXPECT_EQ(point.x, 0);
        EXPECT_EQ(point.y, 0);
    }
}

TEST_F(CityGridTest, NamedPointsTakeTheFirstFreeOrSameTileSlot) {
    // Fills the whole table, slot i naming tile (i, 0), so that the slot cleared next is the only
    // free one.
    for (int i = 0; i < NAMED_POINT_COUNT; ++i) {
        SetNamedPoint(&g_city, std::string("P").append(std::to_string(i)).c_str(), int8_t(i), 0);
    }
    ClearNamedPoint(&g_city, 2, 0);
    SetNamedPoint(&g_city, "renamed", 5, 0);  // slot 2 is free and comes before slot 5
    EXPECT_STREQ(g_city.namedPoints[2].name, "renamed");
    EXPECT_EQ(g_city.namedPoints[2].x, 5);
    // Slot 5 is not touched, so tile (5, 0) is now named by two slots. The calls below depend on
    // this.
    EXPECT_STREQ(g_city.namedPoints[5].name, "P5");

    SetNamedPoint(&g_city, "again", 5, 0);  // the first slot naming the tile
    EXPECT_STREQ(g_city.namedPoints[2].name, "again");

    SetNamedPoint(&g_city, "no room", 100, 100);  // every slot names another tile
    for (const NamedPoint& point : g_city.namedPoints) {
        EXPECT_STRNE(point.name, "no room");
    }

    ClearNamedPoint(&g_city, 99, 99);  // no match: nothing changes
    // Clears only the first slot that names the tile, slot 2; the second one keeps its name.
    ClearNamedPoint(&g_city, 5, 0);
    EXPECT_EQ(g_city.namedPoints[2].used, 0);
    EXPECT_STREQ(g_city.namedPoints[5].name, "P5");

    std::string longText(200, 'n');
    SetNamedPoint(&g_city, longText.c_str(), 9, 9);
    // The text goes into slot 2, the free one, and is cut to 127 characters plus the terminating
    // zero.
    EXPECT_EQ(std::string(g_city.namedPoints[2].name), std::string(127, 'n'));
}

TEST_F(CityGridTest, TileCentresAndWorldPointsMapBothWays) {
    SetCitySize(64);
    EXPECT_EQ(WorldToTile(0.0f), 32);
    // (0 - 32) * 8 = -256.
    EXPECT_EQ(TileCentre(0), -256.0f);
    EXPECT_EQ(TileCentre(32), 0.0f);
    EXPECT_EQ(WorldToTile(-256.0f), 0);
    EXPECT_EQ(WorldToTile(3.9f), 32);
    // A tile reaches 4 units to each side of its centre, and a point exactly on the border belongs
    // to the higher tile.
    EXPECT_EQ(WorldToTile(4.0f), 33);
    SetCitySize(5);  // half is 2
    // Half of 5 is cut to 2, so tile 0 is centred at (0 - 2) * 8 = -16.
    EXPECT_EQ(TileCentre(0), -16.0f);
    EXPECT_EQ(WorldToTile(-16.0f), 0);
}

TEST_F(CityGridTest, UnitsWithinOneAndAHalfUnitsOnTheGroundTakeAPoint) {
    struct Case {
        UnitFooting units[2];
        uint8_t taken;
    };
    const Case cases[] = {
        {{{1, 11.49f, 5}, {0, 10, 5}}, 1},  // 1.49 away
        {{{1, 11.51f, 5}, {0, 10, 5}}, 0},  // 1.51 away
        {{{1, 10, 5}, {0, 0, 0}}, 1},       // exactly at the point
        {{{0, 10, 5}, {0, 10, 5}}, 0},      // rows not in use
        {{{1, 50, 50}, {1, 10, 6.4f}}, 1},  // the second row is near
    };
    for (const Case& c : cases) {
        // The result is 1 when a unit stands near, so despite the function's name 1 means taken.
        // The height of 900 must not matter, as only the distance on the ground counts.
        EXPECT_EQ(IsPointClearOfVehicles(c.units, 2, 10, 900, 5), c.taken);
    }
    g_city.humanNodes.items = new HumanNode[1]{{{10, -300, 5}, 0}};
    g_city.humanNodes.count = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(IsSpawnNodeClearOfActors(&g_city, 0, c.units, 2), c.taken);
    }
    // A node outside the list is never handed out.
    EXPECT_EQ(IsSpawnNodeClearOfActors(&g_city, 1, cases[1].units, 2), 1);
    // No unit of cases[1] is near node 0, for which the answer was 0, so the 1 comes from the
    // index alone. Index 1 equals the count and is the first one outside the list.
    EXPECT_EQ(IsSpawnNodeClearOfActors(&g_city, -1, cases[1].units, 2), 1);
}

TEST_F(CityGridTest, FootprintsOfBuildingTilesMakeGroundImpassable) {
    SetCitySize(16);
    TileType& bank = TileTypes[13];  // a large building
    // Each box gets the same square: the lowest x, y and z, then the highest. A side of 0.5 tiles
    // is 0.5 * 8 = 4 world units, and a quarter turn leaves the square unchanged.
    for (float* box : bank.footprint) {
        const float square[6] = {-0.25f, 0, -0.25f, 0.25f, 1, 0.25f};
        std::copy(square, square + 6, box);
    }
    SetTile(&g_city, 13, 8, 8, 90);  // centred at world (0, 0), 4 x 4 world units
    // Here too 1 means that the ground is blocked. The footprint ends 2 units from the centre,
    // hence 1.9 inside and 2.1 outside.
    EXPECT_EQ(TileAreaPassable(&g_city, 0, 0, 0), 1);
    EXPECT_EQ(TileAreaPassable(&g_city, 1.9f, 0, -1.9f), 1);
    EXPECT_EQ(TileAreaPassable(&g_city, 2.1f, 0, 0), 0);
    SetTile(&g_city, 100, 8, 8, 0);  // the empty building never blocks
    TileTypes[100].footprint[0][3] = 1;
    EXPECT_EQ(TileAreaPassable(&g_city, 0, 0, 0), 0);
    Undefine(0);  // a cell without a model ends the search
    // The bank stands at (8, 8) again and gave 1 before, but grass fills the other cells and has
    // lost its model.
    SetTile(&g_city, 13, 8, 8, 0);
    EXPECT_EQ(TileAreaPassable(&g_city, 0, 0, 0), 0);
}

TEST_F(CityGridTest, QuarterTurnsOfAnyStoredRotationStayInRange) {
    // Whole turns drop out and -90 counts as 270. Converting 1e30 or NaN to int is undefined in
    // C++, so such values need handling before the conversion; they give 0.
    const struct {
        float rotation;
        int quarter;
    } cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {-90, 3}, {1e30f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QuarterTurn(c.rotation), c.quarter) << c.rotation;
    }
}

}  // namespace

namespace {

TEST_F(CityGridTest, NodesAreLinkedToTheCellsUnderThemFourAtMost) {
    SetCitySize(4);  // half 2: tile 2 is centred at 0
    g_city.trafficNodes.count = 6;
    g_city.trafficNodes.items = new TrafficNode[6]{};
    for (int i = 0; i < 5; ++i) {
        // Only x is set and the rest is zero: 1.0 is nearest to the centre at 0, which gives tile
        // 2 on both axes.
        g_city.trafficNodes.items[i].position[0] = 1.0f;  // all on tile (2, 2)
    }
    g_city.trafficNodes.items[5].position[0] = 500.0f;  // off the grid
    g_city.humanNodes.count = 2;
    // -8 / 8 + 2 = 1 and 8 / 8 + 2 = 3, so both nodes lie on tile (1, 3).
    g_city.humanNodes.items = new HumanNode[2]{{{-8, 0, 8}, 0}, {{-8, 0, 8}, 0}};
    g_city.tiles[3 * CitySize + 3].trafficNodeCount = 3;  // stale counts are cleared

    AssignNodesToTiles(&g_city);

    const MapTile& centre = Cell(2, 2);
    EXPECT_EQ(centre.trafficNodeCount, 4);
    // The slots hold list indices in list order, so the last slot has node 3 and node 4 finds no
    // room.
    EXPECT_EQ(centre.trafficNodes[3], 3);
    EXPECT_EQ(Cell(3, 3).trafficNodeCount, 0);
    EXPECT_EQ(Cell(1, 3).humanNodeCount, 2);
    EXPECT_EQ(Cell(1, 3).humanNodes[1], 1);
    // The actual number counts links made: of the six traffic nodes one found the cell full and
    // one lies off the grid.
    EXPECT_NE(
        ReadFile(logPath).find(
            "Re-assigned Nodes/Tiles...Results: [Traffic (Actual 4) (Expected 6)] [Human (Actual 2) (Expected 2)]"),
        std::string::npos);
}

}  // namespace
