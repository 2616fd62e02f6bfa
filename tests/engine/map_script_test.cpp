/*
 * Writes short map scripts to disk, runs MapScript on them and checks the global MapSettings, the
 * console and the printed output. MapScript gives 1 when the file could be read, even if no line
 * in it was usable, and 0 when it could not be opened. Set-up restores the default settings for
 * each test, since they are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/map_script.h"
#include "engine_fixture.h"

namespace {

class MapScriptTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartFileLog();
        MapSettings = MapScriptSettings{};
    }

    int RunScript(const std::string& text) {
        std::string path = Path("3.map");
        WriteFile(path, text);
        return MapScript(path.c_str());
    }
};

TEST_F(MapScriptTest, KeywordLinesSetTheirSettingsWithEitherLineEnd) {
    for (const char* end : {"\r\n", "\n"}) {
        // Reset on each pass, or the LF run could succeed on values left by the CRLF run.
        MapSettings = MapScriptSettings{};
        std::string e = end;
        EXPECT_EQ(RunScript("// City of the east" + e + "Index 12" + e + "Theme 2" + e + "GrassDensity 4000" + e +
                            "FoliageDensity 350" + e + "FoliageType 1" + e + "TerrainTextureModifier 0.75" + e),
                  1);
        EXPECT_EQ(MapSettings.index, 12) << "line end " << (e.size() == 2 ? "CRLF" : "LF");
        EXPECT_EQ(MapSettings.theme, 2);
        EXPECT_EQ(MapSettings.grassDensity, 4000);
        EXPECT_EQ(MapSettings.foliageDensity, 350);
        EXPECT_EQ(MapSettings.foliageType, 1);
        EXPECT_FLOAT_EQ(MapSettings.terrainTextureModifier, 0.75f);
    }
}

TEST_F(MapScriptTest, LinesThatChangeNothing) {
    const char* lines[] = {
        "// Index 4\r\n",
        "/Index 4\r\n",
        "index 5\r\n",
        "Index\r\n",
        "Index five\r\n",
        "Index 99999999999999\r\n",
        "IndexX 6\r\n",
        "Theme\r\n",
        "TerrainTextureModifier x\r\n",
        "\r\n",
        "TerrainTextureModifier nan\r\n",
        "TerrainTextureModifier -inf\r\n",
        "TerrainTextureModifier 1e40\r\n",
    };
    for (const char* line : lines) {
        // No line contains a 7, so a setting that was wrongly taken over would show. The cases
        // include an integer too large for 32 bits and 1e40, which is beyond the range of a float.
        MapSettings = MapScriptSettings{7, 7, 7, 7, 7, 7.0f};
        EXPECT_EQ(RunScript(line), 1);
        EXPECT_EQ(MapSettings.index, 7) << line;
        EXPECT_EQ(MapSettings.theme, 7) << line;
        EXPECT_FLOAT_EQ(MapSettings.terrainTextureModifier, 7.0f) << line;
    }
}

// The newest line comes first, so the script's last line is at index 0 and the dashes printed
// before both are at index 2. That last line has no line end and still takes effect.
TEST_F(MapScriptTest, ScriptLinesAreShownOnTheConsoleNumberedFromZero) {
    RunScript("Index 3\r\nTheme 1");
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "         MapScript - 1:'Theme 1'");
    EXPECT_STREQ(g_engine.m_console.m_lines[1], "         MapScript - 0:'Index 3'");
    EXPECT_EQ(std::string(g_engine.m_console.m_lines[2]), std::string(44, '-'));
    EXPECT_EQ(MapSettings.theme, 1);
}

TEST_F(MapScriptTest, OverLongLineIsCutAndTheNextLineStillCounts) {
    // The line is 608 characters long. Its value stands at the start and survives the cut, and the
    // surplus must not swallow the Theme line.
    RunScript("Index 8 " + std::string(600, 'x') + "\r\nTheme 9\r\n");
    EXPECT_EQ(MapSettings.index, 8);
    EXPECT_EQ(MapSettings.theme, 9);
}

TEST_F(MapScriptTest, MissingScriptKeepsThePreviousSettings) {
    MapSettings.index = 4;
    std::string path = Path("absent.map");
    testing::internal::CaptureStdout();
    EXPECT_EQ(MapScript(path.c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n*****ERROR FAILED TO LOAD MAP SCRIPT '" + path + "'!*****\n\n"), std::string::npos);
    EXPECT_EQ(std::string(g_engine.m_console.m_lines[0]), "*ERROR FAILED TO LOAD MAP SCRIPT '" + path + "'...\n");
    EXPECT_EQ(MapSettings.index, 4);
}

TEST_F(MapScriptTest, BackslashPathsReachTheFile) {
    // The file is created with forward slashes and opened with backslashes. On Linux a backslash
    // is an ordinary character in a file name, so MapScript has to convert the path before opening
    // it.
    std::filesystem::create_directories(Path("data/heightmaps"));
    WriteFile(Path("data/heightmaps/2.map"), "Index 2\r\n");
    std::string path = dir + "\\data\\heightmaps\\2.map";
    EXPECT_EQ(MapScript(path.c_str()), 1);
    EXPECT_EQ(MapSettings.index, 2);
}

}  // namespace
