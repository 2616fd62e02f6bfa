/*
 * Round-trips and damages binary city map files, comparing what LoadMap puts in the shared g_city
 * with what was saved. A file holds the size in decimal digits, 128 name bytes, 8 bytes per cell,
 * a 4-byte named-point count and 131 bytes per point; the full form adds a float height per cell,
 * 256 four-byte group values and the water level. Further tests cover which names become paths in
 * the cities folder, the console commands and the folder listing. City state is global, so a test
 * sets what it needs before it saves or loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/console_commands.h"
#include "city/city_folder.h"
#include "city_fixture.h"
#include "ui/file_browser.h"

namespace {

class MapFileTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        // A save does not create missing folders, so the cities folder has to exist before a test
        // writes there.
        std::filesystem::create_directories(Path("data/cities"));
    }

    // A 4 x 4 city with a few buildings, two named points and heights.
    void BuildSmallCity() {
        SetCitySize(4);
        SetTile(&g_city, 2, 0, 1, 90);
        SetTile(&g_city, 13, 2, 3, 270);
        SetTile(&g_city, 1, 3, 0, 180);
        SetNamedPoint(&g_city, "Harbour", 3, 0);
        SetNamedPoint(&g_city, "Town Hall", 2, 3);
        // Values in the first and last cell and in the first and last group slot expose a block
        // that is shifted or cut short.
        Height(0, 0) = 200;
        Height(3, 3) = 17;
        groupValues[0] = 25000;
        groupValues[255] = -3;
        WaterLevelOffset = 1.25f;
    }

    // Writes the bytes as a map file, loads it and returns the text of the first cell. LoadMap's
    // result is dropped, and after a refused load the text describes the city that was there
    // before.
    std::string Load(const std::string& bytes) {
        WriteFile(Path("data/cities/test.map2"), bytes);
        LoadMap("data\\cities\\test.map2", &g_city);
        return GridText().front();
    }

    static std::string Le32(uint32_t value) {
        std::string out(4, '\0');
        std::memcpy(out.data(), &value, 4);
        return out;
    }
};

TEST_F(MapFileTest, FourByFourFilesHaveTheirKnownLengths) {
    SetCitySize(4);
    // With no point records, the short form is 1 + 128 + 16 * 8 + 4 = 261 bytes. The full form
    // adds 16 * 4 for heights, 256 * 4 for group values and 4 for the water level, giving 1353.
    g_city.namedPointCount = 0;
    EXPECT_EQ(BuildMapBytes(&g_city, true).size(), 1353u);
    EXPECT_EQ(BuildMapBytes(&g_city, false).size(), 261u);
    ASSERT_EQ(SaveMap("data\\cities\\four.map2", &g_city), 1);
    std::string bytes = ReadFile(Path("data/cities/four.map2"));
    ASSERT_EQ(bytes.size(), 1353u);
    EXPECT_EQ(bytes.substr(0, 10), std::string("4Zore Zuzo"));
    EXPECT_EQ(bytes[11], '\0');
    EXPECT_EQ(bytes.substr(1349), Le32(0x3EE66666));  // 0.45
}

TEST_F(MapFileTest, BothFormsRoundTripByteForByte) {
    for (bool full : {true, false}) {
        BuildSmallCity();
        std::vector<uint8_t> saved = BuildMapBytes(&g_city, full);
        ASSERT_EQ(full ? SaveMap("data\\cities\\town.map2", &g_city) : SaveMapShort(&g_city, "data\\cities\\town.map2"),
                  1);
        std::string onDisk = ReadFile(Path("data/cities/town.map2"));
        EXPECT_EQ(onDisk, std::string(saved.begin(), saved.end()));

        // A different size makes the load resize the city; a load that did nothing would leave 9.
        SetCitySize(9);
        ASSERT_EQ(LoadMap("data\\cities\\town.map2", &g_city), 1) << full;
        EXPECT_EQ(CitySize, 4);
        EXPECT_EQ(Cell(2, 3).type, 13);
        EXPECT_EQ(Cell(2, 3).rotation, 270.0f);
        EXPECT_STREQ(g_city.namedPoints[1].name, "Town Hall");
        // Two points were set, yet the loaded count is the number of slots, because empty slots
        // are saved too.
        EXPECT_EQ(g_city.namedPointCount, NAMED_POINT_COUNT);
        std::vector<uint8_t> again = BuildMapBytes(&g_city, full);
        EXPECT_EQ(again, saved) << (full ? "full" : "short");
    }
}

TEST_F(MapFileTest, HeightsAreStoredAsFloatsAndReadByTruncation) {
    BuildSmallCity();
    std::vector<uint8_t> bytes = BuildMapBytes(&g_city, true);
    const size_t heightsAt = 1 + 128 + 128 + 4 + NAMED_POINT_COUNT * 131;
    float first;
    std::memcpy(&first, &bytes[heightsAt], 4);
    EXPECT_EQ(first, 200.0f);
    // Heights end up in a byte: 255.9 loses its fraction, -1.5 becomes -1 and wraps to 255, 300
    // wraps to 300 - 256 = 44, and 1e20, too large for an integer, gives 0.
    const float stored[] = {255.9f, -1.5f, 300.0f, 1e20f};
    const uint8_t expected[] = {255, 255, 44, 0};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(&bytes[heightsAt + 4 * i], &stored[i], 4);
    }
    ASSERT_EQ(Load(std::string(bytes.begin(), bytes.end())), "0/0");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Height(0, i), expected[i]) << stored[i];
    }
    EXPECT_EQ(groupValues[0], 25000);
    EXPECT_EQ(groupValues[255], -3);
    EXPECT_EQ(WaterLevelOffset, 1.25f);
}

TEST_F(MapFileTest, NonFiniteRotationsAndWaterLevelAreNeverKept) {
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    for (float value : bad) {
        BuildSmallCity();
        std::vector<uint8_t> bytes = BuildMapBytes(&g_city, true);
        // A cell is a type byte, three padding bytes and a float rotation, so the second cell's
        // rotation lies at 1 + 128 + 8 + 4 = 141.
        const size_t rotationAt = 1 + 128 + 8 * 1 + 4;  // tile (0, 1), turned 90 degrees
        float rotation;
        std::memcpy(&rotation, &bytes[rotationAt], 4);
        ASSERT_EQ(rotation, 90.0f);
        std::memcpy(&bytes[rotationAt], &value, 4);
        std::memcpy(&bytes[bytes.size() - 4], &value, 4);  // the water level
        Load(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(g_city.tiles[0 * 4 + 1].rotation, 0.0f) << value;
        // Another tile's good rotation has to survive: a bad value resets its own field and does
        // not refuse the file.
        EXPECT_EQ(g_city.tiles[2 * 4 + 3].rotation, 270.0f) << value;
        EXPECT_EQ(WaterLevelOffset, WATER_LEVEL_OFFSET_DEFAULT) << value;
        // Saved back, the file holds only finite numbers.
        const std::vector<uint8_t> saved = BuildMapBytes(&g_city, true);
        float water;
        std::memcpy(&rotation, &saved[rotationAt], 4);
        std::memcpy(&water, &saved[saved.size() - 4], 4);
        EXPECT_TRUE(std::isfinite(rotation) && std::isfinite(water)) << value;
    }
}

TEST_F(MapFileTest, ShortFormLeavesFlatGroundAndTheStartingWaterLevel) {
    BuildSmallCity();
    ASSERT_EQ(SaveMapShort(&g_city, "data\\cities\\short.map2"), 1);
    // Set after the save, so the file knows nothing of it and the load itself has to flatten the
    // ground.
    Height(1, 1) = 90;
    ASSERT_EQ(LoadMap("data\\cities\\short.map2", &g_city), 1);
    EXPECT_EQ(Height(0, 0), 0);
    EXPECT_EQ(Height(1, 1), 0);
    EXPECT_EQ(WaterLevelOffset, WATER_LEVEL_OFFSET_DEFAULT);
    EXPECT_EQ(groupValues[0], 0);
}

TEST_F(MapFileTest, CityNamesBeginningWithDigitsReloadAsSaved) {
    // The size digits run straight into the name: size 1 with the name "2" and size 12 both begin
    // the file with 12. The digits alone cannot settle the size, but the file length can, as the
    // cells take 8 * size * size bytes.
    const struct {
        int size;
        const char* name;
    } cases[] = {{4, "42nd Street"}, {1, "2"}, {12, "9"}, {5, "512 Heights"}, {4, "0"}};
    for (const auto& c : cases) {
        for (bool full : {true, false}) {
            SetCitySize(c.size);
            // strcpy stops at its terminator, so clearing first keeps the tail of a longer earlier
            // name out of the field.
            std::memset(g_city.name, 0, sizeof(g_city.name));
            std::strcpy(g_city.name, c.name);
            SetTile(&g_city, 2, c.size - 1, 0, 90);
            ASSERT_EQ(full ? SaveMap("data\\cities\\d.map2", &g_city) : SaveMapShort(&g_city, "data\\cities\\d.map2"),
                      1);
            SetCitySize(3);
            ASSERT_EQ(LoadMap("data\\cities\\d.map2", &g_city), 1) << c.name;
            EXPECT_EQ(CitySize, c.size) << c.name;
            EXPECT_STREQ(g_city.name, c.name);
            EXPECT_EQ(Cell(c.size - 1, 0).type, 2) << c.name;
        }
    }
}

TEST_F(MapFileTest, PaddingBytesAreIgnoredAndTypesWithoutModelKept) {
    SetCitySize(2);
    std::vector<uint8_t> bytes = BuildMapBytes(&g_city, false);
    const size_t cells = 1 + 128;
    bytes[cells + 1] = 0xAB;
    bytes[cells + 2] = 0xCD;
    // The type loses its definition before the load, to show that its number and rotation are kept
    // with no model behind them.
    Undefine(7);
    bytes[cells + 8] = 7;  // cell (0, 1)
    float rotation = 90;
    std::memcpy(&bytes[cells + 12], &rotation, 4);
    ASSERT_EQ(Load(std::string(bytes.begin(), bytes.end())), "0/0");
    EXPECT_EQ(Cell(0, 1).type, 7);
    EXPECT_EQ(Cell(0, 1).rotation, 90.0f);
    EXPECT_EQ(Cell(0, 1).ownerX, 255);
}

TEST_F(MapFileTest, DamagedFilesAreRefusedAndTheCityStaysAsItWas) {
    SetCitySize(2);
    // Built from a 2 x 2 city, while the one to be preserved is 4 x 4, so a load that stopped
    // halfway could also show in CitySize.
    std::vector<uint8_t> good = BuildMapBytes(&g_city, true);
    const std::string valid(good.begin(), good.end());
    const std::string name(128, 'n');
    const std::string pointCountAt = "2" + name + std::string(32, '\0');  // up to P
    // Appending from position 1 swaps the leading size digit for another number and keeps the
    // rest. 0xFFFFFFFF reads as -1 when signed. Taking off 1030 bytes removes the water level (4),
    // the group values (1024) and 2 bytes of the last height.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no size", std::string("Zore").append(valid, 0)},
        {"size 0", std::string("0").append(valid, 1)},
        {"size 513", std::string("513").append(valid, 1)},
        {"huge size", std::string("99999999999").append(valid, 1)},
        {"negative size", std::string("-2").append(valid, 1)},
        {"13 named points", pointCountAt + Le32(13) + std::string(13 * 131, '\0')},
        {"negative count", pointCountAt + Le32(0xFFFFFFFF)},
        {"cut in the cells", valid.substr(0, 100)},
        {"cut in the heights", valid.substr(0, valid.size() - 1030)},
        {"missing water level", valid.substr(0, valid.size() - 1)},
        {"bytes past the end", valid + "x"},
        {"name runs to the end", std::string("4").append(5000, 'a')},
    };
    BuildSmallCity();
    const std::vector<std::string> before = GridText();
    const std::vector<uint8_t> beforeBytes = BuildMapBytes(&g_city, true);
    for (const auto& c : cases) {
        WriteFile(Path("data/cities/bad.map2"), c.bytes);
        EXPECT_EQ(LoadMap("data\\cities\\bad.map2", &g_city), 0) << c.what;
        EXPECT_EQ(CitySize, 4) << c.what;
        EXPECT_EQ(GridText(), before) << c.what;
        EXPECT_EQ(BuildMapBytes(&g_city, true), beforeBytes) << c.what;
    }
    std::string log = ReadFile(logPath);
    EXPECT_NE(log.find("CCity::[Map 'data\\cities\\bad.map2' refused: its city size is not 1 to 512; the city is "
                       "unchanged]"),
              std::string::npos);
    EXPECT_NE(log.find("refused: its named-point count is not 0 to 12"), std::string::npos);
    EXPECT_NE(log.find("refused: it does not begin with the city size"), std::string::npos);
    EXPECT_NE(log.find("refused: its length does not match"), std::string::npos);
}

TEST_F(MapFileTest, MissingFileEmptiesTheCityAndSaysSo) {
    // Unlike a damaged file, a missing one empties the city, which keeps its size of 4 and so
    // still has 16 cells.
    BuildSmallCity();
    g_engine.m_console.Clear();
    EXPECT_EQ(LoadMap("data\\cities\\nowhere.map2", &g_city), 0);
    EXPECT_EQ(GridText(), std::vector<std::string>(16, "0/0"));
    EXPECT_EQ(Height(0, 0), 0);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Loading map 'data\\cities\\nowhere.map2'...");
    EXPECT_EQ(lines[1], "*ERROR FAILED TO LOAD MAP 'data\\cities\\nowhere.map2'...\n");
}

TEST_F(MapFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    WriteFile(Path("data/cities/kept.map2"), "old bytes");
    // The size goes back to 4 afterwards so that the second save fails for a different reason, its
    // missing folder.
    CitySize = 0;  // cannot be stored
    EXPECT_EQ(SaveMap("data\\cities\\kept.map2", &g_city), 0);
    CitySize = 4;
    EXPECT_EQ(SaveMap("data\\nowhere\\kept.map2", &g_city), 0);
    EXPECT_EQ(ReadFile(Path("data/cities/kept.map2")), "old bytes");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("data/cities"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    std::vector<std::string> lines = ConsoleLines();
    EXPECT_EQ(lines.back(), "*ERROR FAILED TO SAVE MAP 'data\\nowhere\\kept.map2'...");
}

TEST_F(MapFileTest, NamesBecomeFilesOnlyInsideTheCitiesFolder) {
    const struct {
        const char* name;
        const char* path;  // null: refused
    } cases[] = {
        {"town", "data\\cities\\town.map2"},
        {"data\\cities\\town", "data\\cities\\town.map2"},
        {"DATA/Cities/town", "data\\cities\\town.map2"},
        {"42nd Street", "data\\cities\\42nd Street.map2"},
        {"..", nullptr},
        {"../Config", nullptr},
        {"a/b", nullptr},
        {"a\\b", nullptr},
        {"data\\cities\\..\\x", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        char path[MAP_PATH_LENGTH];
        bool formed = CityMapPath(c.name, CITY_MAP_EXTENSION, path, sizeof(path));
        EXPECT_EQ(formed, c.path != nullptr) << c.name;
        if (c.path) {
            EXPECT_STREQ(path, c.path);
        }
    }
    char small[16];
    // The whole path needs 12 + 18 + 5 characters and a terminator, 36 bytes, so 16 cannot hold
    // it.
    EXPECT_FALSE(CityMapPath("a-rather-long-city", CITY_MAP_EXTENSION, small, sizeof(small)));
}

TEST_F(MapFileTest, ConsoleCommandsSaveAndLoadInsideTheCitiesFolder) {
    BuildSmallCity();
    ConsoleExecute(&g_engine.m_console, "savemap console.map2", 0);
    ASSERT_TRUE(Exists(Path("data/cities/console.map2")));
    // The sum has no heights, group values or water level, so the console command saves the short
    // form.
    EXPECT_EQ(ReadFile(Path("data/cities/console.map2")).size(), 1 + 128 + 128 + 4 + NAMED_POINT_COUNT * 131u);
    SetCitySize(2);
    ConsoleExecute(&g_engine.m_console, "loadmap console.map2", 0);
    EXPECT_EQ(CitySize, 4);
    EXPECT_EQ(Cell(2, 3).type, 13);

    // This file exists where ../../ leads from data/cities, so the refusal has to come from the
    // name, not from a failed open.
    WriteFile(Path("outside.map2"), std::string(BuildMapBytes(&g_city, false).size(), 'x'));
    g_engine.m_console.Clear();
    ConsoleExecute(&g_engine.m_console, "loadmap ../../outside.map2", 0);
    ConsoleExecute(&g_engine.m_console, "savemap /tmp/elsewhere.map2", 0);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"Refused 'loadmap': give a file name inside data\\cities",
                                                        "Refused 'savemap': give a file name inside data\\cities"}));
    EXPECT_EQ(CitySize, 4);
}

}  // namespace

namespace {

// Entries come back sorted by name, although b_town is written first. The overlong name and the
// folder ending in .map2 are left out, so *.* finds the two maps and the text file.
TEST_F(MapFileTest, TheBrowserListsOnlyTheCitiesFolderFiles) {
    WriteFile(Path("data/cities/b_town.map2"), std::string(1999, 'x'));
    WriteFile(Path("data/cities/a_port.map2"), std::string(999, 'x'));
    WriteFile(Path("data/cities/notes.txt"), "x");
    WriteFile(Path("data/cities/" + std::string(32, 'n') + ".map2"), "x");  // too long a name
    std::filesystem::create_directories(Path("data/cities/folder.map2"));
    WriteFile(Path("data/outside.map2"), "x");
    CityFolderEntry entries[8];
    ASSERT_EQ(ListCityFolder("*.map2", entries, 8), 2);
    EXPECT_STREQ(entries[0].name, "a_port.map2");
    EXPECT_STREQ(entries[1].name, "b_town.map2");
    EXPECT_EQ(entries[1].type, 1);
    EXPECT_EQ(entries[1].size, 1999);
    EXPECT_EQ(ListCityFolder("*.*", entries, 8), 3);
    EXPECT_EQ(ListCityFolder("*.*", entries, 1), 1) << "at most the limit";
    EXPECT_EQ(ListCityFolder("*.cty", entries, 8), 0);
    // A pattern that is empty or holds a path separator gives -1, which keeps it apart from 0, a
    // valid pattern without matches.
    for (const char* pattern : {"..\\*.map2", "../*.*", "sub/*.*", ""})
        EXPECT_EQ(ListCityFolder(pattern, entries, 8), -1) << pattern;
    char text[32];
    // A KB is 1000 bytes here and the remainder is dropped: 1999 shows 1, and 2500000 shows 2500
    // where 1024 would give 2441.
    const struct {
        int64_t bytes;
        const char* shown;
    } sizes[] = {{1999, "1 KB"}, {999, "0 KB"}, {2500000, "2500 KB"}};
    for (const auto& c : sizes) {
        FileSizeText(c.bytes, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
    }
}

}  // namespace
