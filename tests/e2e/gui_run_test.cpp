// The real executable offscreen, driven by scripted mouse and keys: the main menu
// drawn and clickable, the options window, offline practice started from
// "Practice Offline" and "Start Offline Practice", the robot-choice screen drawn
// and Space taking a robot; screenshots checked by region.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

namespace {

using Picture = Screenshot;

int R(uint32_t c) { return Red(c); }
int G(uint32_t c) { return Green(c); }
int B(uint32_t c) { return Blue(c); }
bool Bright(uint32_t c) { return BrighterThan(c, 180); }
bool Dark(uint32_t c) { return DarkerThan(c, 40); }

class GuiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("gui"));
        dir = temp.Path();
        PrepareRunFolder(dir);
    }
    int Run(const std::string& input, int frames) {
        std::ofstream(fs::path(dir) / "input.txt") << input;
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                              std::to_string(frames) + " '" + std::string(BX_GAME_DIR) +
                              "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> LogLines() { return ReadLogLines(dir); }
    std::vector<fs::path> Screenshots(const std::vector<std::string>& lines) { return ScreenshotsInLog(dir, lines); }

    TempDir temp;
    std::string dir;
};

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

}  // namespace

// On an 800 x 600 screen the "Main Menu" (230 x 340) sits at (285, 220), its
// "Options" button at (335, 360) and "Practice Offline" at (335, 260); "Options"
// (200 x 270) opens at (300, 165) with its close box at (477, 175); "Map Selection"
// (400 x 350) at (200, 125) with "Start Offline Practice" at (208, 435).
TEST_F(GuiRunTest, MainMenuToOfflinePracticeAndTheRobotChoice) {
    // Entering the main menu and starting the practice fade in from black over
    // about 50 frames; the screenshots wait for that.
    const std::string input =
        "75 key_down F5\n76 key_up F5\n"
        "80 mouse_pos 400 370\n82 button_down 0\n84 button_up 0\n"
        "95 key_down F5\n96 key_up F5\n"
        "100 mouse_pos 482 180\n102 button_down 0\n104 button_up 0\n"
        "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
        "225 key_down F5\n226 key_up F5\n"
        "230 key_down SPACE\n234 key_up SPACE\n";
    ASSERT_EQ(Run(input, 240), 0);
    const std::vector<std::string> lines = LogLines();
    const size_t starting = IndexOf(lines, "Starting offline practice...");
    const size_t finished = IndexOf(lines, "Finished starting offline practice...");
    const size_t taken = IndexOf(lines, "CGUI::[Robot ");
    ASSERT_LT(starting, lines.size());
    ASSERT_LT(finished, lines.size());
    ASSERT_LT(taken, lines.size());
    EXPECT_LT(starting, finished);
    EXPECT_LT(finished, taken);
    EXPECT_TRUE(Has(lines, "----- Starting map #0 'Wasteland', with 8 players, and 500 infantry. -----"));
    // The map selection loaded its previews; everything made on the way, those
    // among it, was released before the device at exit.
    std::ifstream output(fs::path(dir) / "output.txt");
    const std::string all((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("still held when the device went away"), std::string::npos);

    const std::vector<fs::path> shots = Screenshots(lines);
    ASSERT_EQ(shots.size(), 3u);
    Picture menu, options, choice;
    ASSERT_TRUE(ReadScreenshot(shots[0], &menu));
    ASSERT_TRUE(ReadScreenshot(shots[1], &options));
    ASSERT_TRUE(ReadScreenshot(shots[2], &choice));
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);

    // Main menu: a blue title bar with white title text, a dark body, the bluish
    // "Practice Offline" button, and nothing drawn left of the window.
    EXPECT_GT(CountPixels(menu, 300, 222, 500, 242, Bluish), 2000);
    EXPECT_GT(CountPixels(menu, 330, 224, 470, 240, Bright), 5);
    EXPECT_GT(CountPixels(menu, 340, 262, 460, 284, Bluish), 1000);
    EXPECT_GT(CountPixels(menu, 292, 250, 330, 550, Dark), 10000);
    EXPECT_EQ(CountPixels(menu, 20, 20, 260, 200, Bluish), 0);

    // Options on top of the main menu: its own title bar and title text.
    EXPECT_GT(CountPixels(options, 305, 167, 470, 187, Bluish), 1500);
    EXPECT_GT(CountPixels(options, 340, 170, 460, 185, Bright), 5);
    EXPECT_GT(CountPixels(options, 315, 200, 485, 215, Bluish), 1000);  // "Video Settings"

    // Robot choice: the picture fills the screen's height, centred: its title at
    // the top, the yellow hint to press Space at the bottom, the scene beside it.
    EXPECT_GT(CountPixels(choice, 180, 30, 620, 68, Bright), 800) << "title";
    EXPECT_GT(
        CountPixels(choice, 180, 510, 620, 546, [](uint32_t c) { return R(c) > 200 && G(c) > 160 && B(c) < 120; }), 800)
        << "the hint to press Space";
    EXPECT_LT(CountPixels(choice, 20, 430, 90, 560, Dark), 800) << "the scene shows beside the picture";
}
