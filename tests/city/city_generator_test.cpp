/*
 * Runs the city generator on scripted or seeded random numbers and checks the cells it leaves in
 * g_city. The scripted tests fix the draws, so block choice, building types, rotations and owners
 * can be compared exactly as texts. The seeded tests build whole cities and check properties that
 * must hold whatever is drawn. UniqueBlockCount and CityRandom are globals that keep their values
 * between calls, so a test sets them before it relies on them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "city/city_blocks.h"
#include "city_fixture.h"

namespace {

using CityGeneratorTest = CityFixture;

// The 4 x 4 block at the grid's corner as "type/rotation", x outer, and a mask of
// the cells whose owner is the given tile ('o') or none ('.').
struct BlockCase {
    const char* what;
    // The values CityRandom hands out, in order. The list has to match the draws of the block
    // exactly: one too few fails inside the script, one too many shows up in ScriptLeft.
    std::vector<int> script;
    std::vector<std::string> cells;
    // Sixteen characters in the same order as cells. In the gas station case they mark (0, 2), (2,
    // 0) and (3, 3), so cells of the street frame can have an owner too.
    const char* owners;
    int owner;
};

const std::vector<std::string> kFrameRow = {"8/0", "1/90", "25/90", "1/90"};

// Puts the frame row for x = 0 first, then for x = 1 to 3 the street cell at y = 0 followed by the
// three inner cells given. The result has the order of GridText, so the middle entry of x2 ends up
// at index 10, which is cell (2, 2).
std::vector<std::string> Block(std::vector<std::string> x1, std::vector<std::string> x2, std::vector<std::string> x3) {
    std::vector<std::string> cells = kFrameRow;
    const char* column[] = {"1/0", "25/0", "1/0"};
    int i = 0;
    for (auto* row : {&x1, &x2, &x3}) {
        cells.push_back(column[i++]);
        cells.insert(cells.end(), row->begin(), row->end());
    }
    return cells;
}

TEST_F(CityGeneratorTest, ScriptedDrawsStampTheExactTemplateCells) {
    // In the first plain case 0, 0 choose the block. The draws 100, 13 and 1 are then rejected and
    // 2, 3, 4, 5 and 6 are placed in that order around the fixed 12 in the middle.
    const BlockCase cases[] = {
        {"bank",
         {5, 0},
         Block({"100/270", "100/90", "100/90"}, {"100/180", "13/90", "100/270"}, {"100/180", "100/270", "100/270"}),
         "....."
         "ooo."
         "o.o."
         "ooo",
         3},
        {"plain, with rejected building draws",
         {0, 0, 100, 13, 2, 3, 4, 5, 1, 6},
         Block({"2/270", "3/270", "4/270"}, {"5/0", "12/180", "6/180"}, {"29/90", "30/90", "29/90"}),
         "................",
         0},
        {"plain when the second draw is 1",
         {9, 1, 2, 2, 2, 2, 0, 2},
         Block({"2/270", "2/270", "2/270"}, {"2/0", "11/180", "2/180"}, {"29/90", "30/90", "29/90"}),
         "................",
         0},
        {"skyscraper",
         {4, 2, 1},
         Block({"100/270", "100/270", "100/270"}, {"100/0", "21/270", "100/270"}, {"100/90", "100/90", "100/180"}),
         "....."
         "ooo."
         "o.o."
         "ooo",
         2},
        {"gas station",
         {3, 0},
         Block({"16/270", "16/270", "16/270"}, {"16/270", "16/270", "16/270"}, {"16/0", "16/270", "36/270"}),
         "..o."
         "...."
         "o..."
         "...o",
         3},
        {"parking B",
         {20, 0},
         Block({"29/270", "29/270", "29/270"}, {"29/0", "100/0", "100/0"}, {"29/0", "59/90", "100/0"}),
         "................",
         0},
        {"police",
         {14, 0, 5},
         Block({"100/270", "100/270", "100/270"}, {"100/0", "88/270", "100/270"}, {"100/90", "100/90", "100/180"}),
         "....."
         "ooo."
         "o.o."
         "ooo",
         2},
    };
    for (const BlockCase& c : cases) {
        SetCitySize(4);
        UniqueBlockCount = 0;
        ScriptRandom(c.script);
        PlaceCityBlock(&g_city, 0, 0);
        // Zero means that the block drew exactly as often as scripted. A draw beyond the end would
        // make the value negative.
        EXPECT_EQ(ScriptLeft(), 0) << c.what;
        EXPECT_EQ(GridText(), c.cells) << c.what;
        std::string owners;
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) {
                const MapTile& tile = Cell(x, y);
                bool owned = tile.ownerX == c.owner && tile.ownerY == c.owner;
                // A cell has either the expected owner or 255 in both coordinates; a half-set pair
                // fails here rather than passing as '.' in the mask.
                EXPECT_TRUE(owned || (tile.ownerX == 255 && tile.ownerY == 255)) << c.what << " " << x << "," << y;
                owners += owned ? 'o' : '.';
            }
        }
        EXPECT_EQ(owners, c.owners) << c.what;
    }
}

TEST_F(CityGeneratorTest, OnlyOnePoliceStationPerRun) {
    SetCitySize(8);
    UniqueBlockCount = 0;
    // First corner: police. Second corner: police is drawn again, taken, so the
    // corner is drawn afresh (park). Then a police draw that loses its 1-in-20.
    ScriptRandom({14, 0, 5, 14, 2, 2, 0});
    PlaceCityBlock(&g_city, 0, 0);
    PlaceCityBlock(&g_city, 4, 0);
    EXPECT_EQ(UniqueBlockCount, 1);
    EXPECT_EQ(Cell(2, 2).type, 88);
    EXPECT_EQ(Cell(6, 2).type, 31);
    // Frees the single police place again, so that the 20 in the next script is what turns the
    // station down, not the one already built.
    UniqueBlockCount = 0;
    ScriptRandom({14, 0, 20, 17, 0});
    PlaceCityBlock(&g_city, 4, 4);
    // A police draw that loses must not use up the place.
    EXPECT_EQ(UniqueBlockCount, 0);
    EXPECT_EQ(Cell(6, 6).type, 100);  // parking A
    EXPECT_EQ(ScriptLeft(), 0);

    // The script is used up by now, and any further draw from it would fail the test.
    CityRandom = std::rand;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SetCitySize(64);
        std::srand(seed);
        GenerateRandomCity(&g_city);
        int stations = 0;
        for (int x = 0; x < CitySize; ++x) {
            for (int y = 0; y < CitySize; ++y) {
                stations += Cell(x, y).type == 88;
            }
        }
        EXPECT_LE(stations, 1) << seed;
        // Nothing here resets the count between seeds. If a run did not start it afresh, a city
        // without a station after one with a station would fail.
        EXPECT_EQ(UniqueBlockCount, stations) << seed;
    }
}

TEST_F(CityGeneratorTest, TheSameSeedGivesTheSameCity) {
    SetCitySize(32);
    std::srand(1234);
    GenerateRandomCity(&g_city);
    std::vector<uint8_t> first = BuildMapBytes(&g_city, false);
    std::srand(99);
    GenerateRandomCity(&g_city);
    // Guards against a generator that ignores the random source, which would pass the equality
    // below.
    EXPECT_NE(BuildMapBytes(&g_city, false), first);
    std::srand(1234);
    GenerateRandomCity(&g_city);
    EXPECT_EQ(BuildMapBytes(&g_city, false), first);
    EXPECT_EQ(CitySize, 32);
    std::string log = ReadFile(logPath);
    size_t made = log.find("CGameWorld::[3D City Generated!]");
    ASSERT_NE(made, std::string::npos);
    // The search starts at the 3D message, so a 2D message has to come after it.
    EXPECT_NE(log.find("CGameWorld::[2D City Map Generated!]", made), std::string::npos);
}

TEST_F(CityGeneratorTest, BorderHoldsBuildingsAndBlocksHoldTheirStreetFrame) {
    // With 10 the border at 9 cuts the last blocks short. With 17 the border falls on 16, where a
    // street corner would otherwise stand.
    for (int size : {10, 17}) {
        SetCitySize(size);
        std::srand(5);
        GenerateRandomCity(&g_city);
        const int last = size - 1;
        for (int x = 0; x < size; ++x) {
            for (int y = 0; y < size; ++y) {
                const MapTile& tile = Cell(x, y);
                std::string where = std::to_string(size) + ": " + std::to_string(x) + "," + std::to_string(y);
                // Tested before the street rules, because border cells such as (0, 0) also have
                // coordinates divisible by 4 and must still hold buildings.
                if (x == 0 || y == 0 || x == last || y == last) {
                    EXPECT_EQ(TileTypes[tile.type].category, TILE_BUILDING) << where;
                    EXPECT_NE(tile.type, 100) << where;
                    EXPECT_LT(tile.type, 103) << where;
                    EXPECT_EQ(tile.rotation, 0.0f) << where;
                } else if (x % 4 == 0 && y % 4 == 0) {
                    EXPECT_EQ(tile.type, 8) << where;
                } else if (x % 4 == 0) {
                    EXPECT_EQ(tile.type, y % 4 == 2 ? 25 : 1) << where;
                    EXPECT_EQ(tile.rotation, 90.0f) << where;
                } else if (y % 4 == 0) {
                    EXPECT_EQ(tile.type, x % 4 == 2 ? 25 : 1) << where;
                    EXPECT_EQ(tile.rotation, 0.0f) << where;
                }
            }
        }
    }
}

TEST_F(CityGeneratorTest, OneTileCityGetsOnlyTheLastBorderDraw) {
    SetCitySize(1);
    // The one cell lies on all four borders, so it is written four times and the last draw, 5,
    // stays.
    ScriptRandom({2, 3, 4, 5});
    GenerateRandomCity(&g_city);
    EXPECT_EQ(GridText(), std::vector<std::string>{"5/0"});
    EXPECT_EQ(CitySize, 1);
}

TEST_F(CityGeneratorTest, WithoutBuildingTilesTheDrawGivesUpInsteadOfLooping) {
    for (int row = 0; row < TILE_TYPE_ROWS; ++row) {
        if (TileTypes[row].category == TILE_BUILDING && row != 100) {
            // Only the model is removed and the category stays TILE_BUILDING, so the draw must go
            // by the model to see that no row is usable.
            Undefine(row);
        }
    }
    // With an empty script a single draw fails the test, so the fallback has to be returned
    // without drawing.
    ScriptRandom({});
    EXPECT_EQ(RandomBuildingTile(), 100);
    EXPECT_NE(ReadFile(logPath).find("CCity::[No building tile is defined"), std::string::npos);
}

}  // namespace
