// The city editor in the real executable, headless, driven by scripted mouse,
// keys and console: entered from the main menu's console ("city_editor"), the
// terrain raised and lowered with the brush, a road planned and constructed,
// trees and a building placed, a command point named, the city saved through the
// File window, the editor left by its "Exit" entry, entered again, the city
// chosen in the file browser's listing of the cities folder and opened, and saved
// under a second name through the browser's save dialog (the two files agree byte
// for byte but for the name), then played with "play_city".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace {

using run_lines::Has;
using run_lines::IndexOf;

namespace fs = std::filesystem;

// On an 800 x 600 screen with the fixed font the menu bar's entries are centred
// at these x (y 8): File, View / Environment, Terrain, Roads, Buildings, Extras,
// Physics Editor, Exit.
constexpr int kMenuX[] = {28, 112, 202, 266, 334, 404, 484, 560};

class CityEditorRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Make("city_editor", {"cities"})); }

    std::vector<uint8_t> ReadFile(const std::string& name) {
        std::ifstream in(game.File("data/cities/" + name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    GameFolder game;
};

// One scripted input: clicks, typing and moves at frames.
class Script {
public:
    Script& Click(int frame, int x, int y, int button = 0) {
        m_text << frame << " mouse_pos " << x << " " << y << "\n"
               << frame + 1 << " button_down " << button << "\n"
               << frame + 3 << " button_up " << button << "\n";
        return *this;
    }
    Script& Hold(int frame, int x, int y, int frames, int button = 0) {
        m_text << frame << " mouse_pos " << x << " " << y << "\n"
               << frame + 1 << " button_down " << button << "\n"
               << frame + 1 + frames << " button_up " << button << "\n";
        return *this;
    }
    Script& Move(int frame, int x, int y) {
        m_text << frame << " mouse_pos " << x << " " << y << "\n";
        return *this;
    }
    Script& Menu(int frame, int entry) { return Click(frame, kMenuX[entry], 8); }
    // Empties the focused text box (`length` characters) and types the text.
    Script& Type(int frame, int length, const std::string& text) {
        for (int i = 0; i < length; ++i) m_text << frame << " char 8\n";
        m_text << frame + 1 << " text " << text << "\n";
        return *this;
    }
    Script& Key(int frame, const char* key) {
        m_text << frame << " key_down " << key << "\n" << frame + 2 << " key_up " << key << "\n";
        return *this;
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// Windows open centred: "File" (200 x 240) at (300, 180), "Terrain" (150 x 210)
// at (325, 195), "Roads" (150 x 150) at (325, 225), "Buildings" (180 x 280) at
// (310, 160), "Extras" (300 x 110) at (250, 245), the file dialogs (353 x 280)
// at (223, 160), their first row at y 230 to 246; the ground is clicked beside
// the top window, whose panel gives the tool. Looking along the city's y axis,
// the screen's x runs with the tiles' x and its y against the tiles' y; the hill
// rises left of the middle, the road, tree, building and point lie to the right.
TEST_F(CityEditorRunTest, ACityMadeByHandIsSavedLoadedAgainAndPlayed) {
    Script input;
    // The mouse in the middle of the screen: at an edge it turns the camera.
    input.Move(50, 400, 300);
    // Terrain: the brush raised for 20 updates, lowered for 4.
    input.Menu(80, 2).Hold(100, 150, 300, 20).Hold(130, 150, 300, 4, 1);
    // Terrain tool list: "Place Trees" (entry 3), then a pine on the ground once
    // the GUI's click guard has passed.
    input.Click(140, 450, 318).Click(150, 350, 383).Click(185, 600, 520);
    // Roads: the start and the end over a second apart, then "Construct Road".
    input.Menu(200, 3).Click(210, 500, 150).Click(250, 700, 450).Click(270, 398, 308);
    // Buildings: "Random 1*1 Building" from its list, then one placed.
    input.Menu(290, 4).Click(300, 463, 212).Click(310, 340, 233).Click(345, 560, 100);
    // A command point: Extras (no tool), the tile clicked, its name typed, "Add".
    input.Menu(360, 5).Click(370, 700, 560).Click(380, 300, 272).Type(385, 18, "Plaza").Click(395, 300, 305);
    // File: the city's name, "Save City", then "Exit".
    input.Menu(410, 0).Click(420, 400, 208).Type(425, 9, "e2e_city").Click(435, 400, 268).Menu(450, 7);
    // Again: "Browse Cities...", the listing's first row, "Open"; then "Save City
    // As...", a second name in the dialog's name box, its "Open", "Cancel", "Exit".
    input.Menu(490, 0).Click(500, 400, 358).Click(515, 300, 238).Click(530, 521, 385);
    input.Click(545, 400, 388).Click(560, 331, 383).Type(565, 1, "e2e_copy").Click(575, 521, 385);
    input.Click(590, 521, 413).Menu(605, 7);
    game.Write("input.txt", input.Text());
    game.Write("console.txt", "60 city_editor\n480 city_editor\n640 play_city e2e_city\n");
    const std::vector<std::string> lines = game.Run(std::string(kHeadlessRun) +
                                                    " BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt "
                                                    "BX_FRAME_LIMIT=740");

    const size_t entered = IndexOf(lines, "Entering City Editor...");
    ASSERT_LT(entered, lines.size());
    EXPECT_LT(IndexOf(lines, "Command point 'Plaza' at tile"), lines.size());
    const size_t saved = IndexOf(lines, "Saving map 'data\\cities\\e2e_city.map2'...");
    ASSERT_LT(saved, lines.size());
    const size_t menu = IndexOf(lines, "Finished entering Main Menu...", saved);
    ASSERT_LT(menu, lines.size()) << "\"Exit\" leads to the main menu";
    const size_t again = IndexOf(lines, "Entering City Editor...", menu);
    const size_t listed = IndexOf(lines, "Searching directory [data\\cities | *.*]", again);
    ASSERT_LT(listed, lines.size()) << "the browser lists the cities folder";
    const size_t loaded = IndexOf(lines, "Loading map 'data\\cities\\e2e_city.map2'...", listed);
    ASSERT_LT(loaded, lines.size());
    EXPECT_LT(IndexOf(lines, "Saving map 'data\\cities\\e2e_copy.map2'...", loaded), lines.size());
    EXPECT_FALSE(Has(lines, "*ERROR FAILED"));
    const size_t played = IndexOf(lines, "Laying the city 'data\\cities\\e2e_city.map2' over the map...", loaded);
    ASSERT_LT(played, lines.size());
    EXPECT_LT(played, IndexOf(lines, "Finished starting offline practice...", played));

    const std::vector<uint8_t> first = ReadFile("e2e_city.map2");
    const std::vector<uint8_t> second = ReadFile("e2e_copy.map2");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // "64", the 128-byte name, 64 x 64 cells of 8 bytes, the named points, heights.
    const size_t nameAt = 2, cellsAt = nameAt + 128, cellCount = 64 * 64;
    ASSERT_EQ(std::string(first.begin(), first.begin() + 2), "64");
    EXPECT_STREQ(reinterpret_cast<const char*>(&first[nameAt]), "e2e_city");
    EXPECT_STREQ(reinterpret_cast<const char*>(&second[nameAt]), "e2e_copy");
    // The cells, the named points and the heights as saved; the render groups'
    // values after them are the running game's own.
    const size_t groupsAt = cellsAt + 8 * cellCount + 4 + 131 * 12 + 4 * cellCount;
    ASSERT_EQ(first.size(), groupsAt + 4 * 256 + 4);
    EXPECT_TRUE(std::equal(first.begin() + cellsAt, first.begin() + groupsAt, second.begin() + cellsAt))
        << "the loaded city saves as it was saved";
    EXPECT_TRUE(std::equal(first.end() - 4, first.end(), second.end() - 4)) << "the water level";

    int roads = 0, lights = 0, trees = 0, others = 0;
    for (size_t c = 0; c < cellCount; ++c) {
        const uint8_t type = first[cellsAt + 8 * c];
        roads += type == 1 || type == 15 ? 1 : 0;
        lights += type == 25 ? 1 : 0;
        trees += type == 68 ? 1 : 0;
        others += type != 0 && type != 1 && type != 15 && type != 25 && type != 68 ? 1 : 0;
    }
    EXPECT_GE(roads + lights, 10) << "a road of two legs was laid";
    EXPECT_GE(lights, 2) << "every fourth road cell carries streetlights";
    EXPECT_EQ(trees, 1);
    EXPECT_EQ(others, 1) << "one building";
    const size_t pointsAt = cellsAt + 8 * cellCount;
    const size_t points = first[pointsAt];
    ASSERT_GE(points, 1u);
    EXPECT_EQ(first[pointsAt + 4], 1) << "the first named point is used";
    EXPECT_STREQ(reinterpret_cast<const char*>(&first[pointsAt + 5]), "Plaza");
    const size_t heightsAt = pointsAt + 4 + 131 * points;
    int raised = 0;
    float highest = 0;
    for (size_t c = 0; c < cellCount; ++c) {
        float h = 0;
        std::memcpy(&h, &first[heightsAt + 4 * c], 4);
        raised += h > 0 ? 1 : 0;
        highest = h > highest ? h : highest;
    }
    EXPECT_GT(raised, 9) << "the brush raised a patch of ground";
    EXPECT_GT(highest, 20.0f);
    EXPECT_LE(highest, 255.0f);
}

// Offscreen: the editor's menu bar, title and status line, the "Terrain" window
// and the brush's preview lines over the ground under the mouse, by region.
TEST(CityEditorPicture, TheMenuBarAPanelAndTheBrushOverlayAreDrawn) {
    TempDir temp;
    ASSERT_TRUE(temp.Make("city_editor_shot"));
    const fs::path dir = temp.Path();
    shots::PrepareRunFolder(dir);
    std::ofstream(dir / "console.txt") << "60 city_editor\n";
    std::ofstream(dir / "input.txt") << "50 mouse_pos 400 300\n80 mouse_pos 202 8\n81 button_down 0\n83 button_up 0\n"
                                        "90 mouse_pos 150 300\n110 key_down F5\n111 key_up F5\n";
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                "BX_CONSOLE_SCRIPT=console.txt BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=115 '" +
                                std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<fs::path> found = shots::ScreenshotsInLog(dir, shots::ReadLogLines(dir));
    ASSERT_EQ(found.size(), 1u);
    shots::Screenshot picture;
    ASSERT_TRUE(shots::ReadScreenshot(found[0], &picture));
    ASSERT_EQ(picture.width, 800);
    const auto menuGrey = [](uint32_t c) {
        return shots::Red(c) >= 35 && shots::Red(c) <= 70 && shots::Red(c) == shots::Green(c) &&
               shots::Green(c) == shots::Blue(c);
    };
    const auto bright = [](uint32_t c) { return shots::BrighterThan(c, 180); };
    // The scene's tone mapping dims the one-pixel lines.
    const auto yellow = [](uint32_t c) { return shots::Red(c) > 120 && shots::Green(c) > 120 && shots::Blue(c) < 100; };
    // The menu bar: grey boxes with white captions along the top, nothing of it below.
    EXPECT_GT(shots::CountPixels(picture, 0, 0, 580, 16, menuGrey), 5000);
    EXPECT_GT(shots::CountPixels(picture, 0, 0, 580, 16, bright), 50);
    EXPECT_LT(shots::CountPixels(picture, 0, 20, 580, 36, menuGrey), 500);
    // The "Terrain" window (150 x 210 at 325, 195): its blue title bar.
    EXPECT_GT(shots::CountPixels(picture, 330, 197, 470, 215, shots::Bluish), 1000);
    // The status line's texts at the bottom.
    EXPECT_GT(shots::CountPixels(picture, 0, 582, 800, 596, bright), 50);
    // The brush's preview: yellow lines rising from the ground under the mouse.
    EXPECT_GT(shots::CountPixels(picture, 20, 200, 320, 420, yellow), 20);
    EXPECT_EQ(shots::CountPixels(picture, 560, 200, 800, 400, yellow), 0);
}

}  // namespace

namespace {

// Offscreen: the "Open City..." dialog over the editor, its listing of the cities
// folder (the game folder's own town) with the first row chosen, by region.
TEST(CityEditorPicture, TheFileBrowserListsTheCitiesFolder) {
    TempDir temp;
    ASSERT_TRUE(temp.Make("city_browser_shot"));
    const fs::path dir = temp.Path();
    shots::PrepareRunFolder(dir);
    std::ofstream(dir / "console.txt") << "60 city_editor\n";
    // "File", then "Browse Cities..." (the File window is 200 x 240 at 300, 180),
    // then the dialog's first row (the dialog is 353 x 280 at 223, 160).
    std::ofstream(dir / "input.txt") << "50 mouse_pos 400 300\n80 mouse_pos 28 8\n81 button_down 0\n83 button_up 0\n"
                                        "95 mouse_pos 400 358\n96 button_down 0\n98 button_up 0\n"
                                        "110 mouse_pos 300 238\n111 button_down 0\n113 button_up 0\n"
                                        "120 mouse_pos 700 100\n125 key_down F5\n126 key_up F5\n";
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                "BX_CONSOLE_SCRIPT=console.txt BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=130 '" +
                                std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> lines = shots::ReadLogLines(dir);
    EXPECT_TRUE(run_lines::Has(lines, "Searching directory [data\\cities | *.*]"));
    const std::vector<fs::path> found = shots::ScreenshotsInLog(dir, lines);
    ASSERT_EQ(found.size(), 1u);
    shots::Screenshot picture;
    ASSERT_TRUE(shots::ReadScreenshot(found[0], &picture));
    const auto chosen = [](uint32_t c) { return shots::Red(c) > 100 && shots::Green(c) < 60 && shots::Blue(c) < 60; };
    const auto listGrey = [](uint32_t c) {
        return shots::Red(c) >= 30 && shots::Red(c) <= 60 && shots::Red(c) == shots::Green(c) &&
               shots::Green(c) == shots::Blue(c);
    };
    const auto bright = [](uint32_t c) { return shots::BrighterThan(c, 180); };
    // The list's dark background below its header, empty below the one row.
    EXPECT_GT(shots::CountPixels(picture, 240, 260, 540, 370, listGrey), 20000);
    // The first row chosen: its red bar, with the town's name on it.
    EXPECT_GT(shots::CountPixels(picture, 240, 231, 540, 245, chosen), 2000);
    EXPECT_GT(shots::CountPixels(picture, 255, 231, 400, 245, bright), 20);
    EXPECT_EQ(shots::CountPixels(picture, 240, 250, 540, 370, chosen), 0) << "one row only";
}

}  // namespace
