// The HUD in the real executable after the offline start: Tab held shows the
// scoreboard (logged, and on an offscreen screenshot its frame and divider),
// the driven robot's panels over the scene, and the spectator camera entered
// from the in-game menu with Space switching its mode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

namespace {

// Light grey to white: the frame lines of the scoreboard.
bool Bright(uint32_t c) { return BrighterThan(c, 120); }
bool Lit(uint32_t c) { return Red(c) > 40 || Green(c) > 40 || Blue(c) > 40; }

class HudRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("hud"));
        dir = temp.Path();
        PrepareRunFolder(dir);
    }

    // Runs the game with the input script; the log's lines without their time stamps.
    std::vector<std::string> Run(const std::string& display, const std::string& input, int frames) {
        std::ofstream(fs::path(dir) / "input.txt") << input;
        const std::string command = "cd '" + dir + "' && env BX_DISPLAY=" + display +
                                    " BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed BX_SEED=3 "
                                    "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                                    std::to_string(frames) + " '" + std::string(BX_GAME_DIR) +
                                    "/BrontaxOnline' play > output.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ReadLogLines(dir);
    }

    std::vector<fs::path> Shots(const std::vector<std::string>& lines) { return ScreenshotsInLog(dir, lines); }

    static size_t IndexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return lines.size();
    }

    TempDir temp;
    std::string dir;
};

// On 800 x 600: "Practice Offline" at (400, 270), "Start Offline Practice" at
// (400, 445); Space takes a robot on the robot-choice screen; Escape opens
// "Menu" (270 x 140 at (265, 230)) whose "Spectate" button sits at (465, 270).
const char kStartAndTakeARobot[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
    "200 key_down SPACE\n204 key_up SPACE\n";

}  // namespace

TEST_F(HudRunTest, TabShowsTheScoreboardAndSpaceSwitchesTheSpectatorCamera) {
    const std::string input = std::string(kStartAndTakeARobot) +
                              "220 key_down TAB\n230 key_up TAB\n"
                              "250 key_down ESCAPE\n252 key_up ESCAPE\n"
                              "270 mouse_pos 465 270\n272 button_down 0\n274 button_up 0\n"
                              "300 key_down SPACE\n302 key_up SPACE\n"
                              "340 key_down SPACE\n342 key_up SPACE\n";
    const std::vector<std::string> lines = Run("headless", input, 360);
    const size_t started = IndexOf(lines, "Finished starting offline practice...");
    ASSERT_LT(started, lines.size());
    const size_t shown = IndexOf(lines, "CGUI::[Scoreboard shown]", started);
    const size_t hidden = IndexOf(lines, "CGUI::[Scoreboard hidden]", shown);
    EXPECT_LT(shown, lines.size());
    EXPECT_LT(hidden, lines.size());
    // Space in spectator mode follows the first robot in use, or says that there is none.
    const size_t follow = IndexOf(lines, "CGameEngine::[Spectator camera: following robot ", hidden);
    const size_t none = IndexOf(lines, "ERROR: Unable to find valid target to spectate!", hidden);
    ASSERT_TRUE(follow < lines.size() || none < lines.size());
    if (follow < lines.size()) {
        EXPECT_LT(IndexOf(lines, "CGameEngine::[Spectator camera: free look]", follow), lines.size());
    }
}

TEST_F(HudRunTest, OffscreenShotsShowTheRobotPanelsOverTheSceneAndTheScoreboard) {
    // The shots are taken once the fade from black after the robot choice is over.
    const std::string input = std::string(kStartAndTakeARobot) +
                              "280 key_down F5\n281 key_up F5\n"
                              "290 key_down TAB\n"
                              "300 key_down F5\n301 key_up F5\n"
                              "302 key_up TAB\n";
    const std::vector<std::string> lines = Run("offscreen", input, 305);
    const std::vector<fs::path> shots = Shots(lines);
    ASSERT_EQ(shots.size(), 2u);
    Screenshot hud, scores;
    ASSERT_TRUE(ReadScreenshot(shots[0], &hud));
    ASSERT_TRUE(ReadScreenshot(shots[1], &scores));
    ASSERT_EQ(hud.width, 800);
    ASSERT_EQ(hud.height, 600);

    // The base shields' frame at the top centre, blue; the minimap's frame at the
    // top left is drawn (its colour follows the battle's tint).
    EXPECT_GT(CountPixels(hud, 272, 0, 336, 3, Bluish), 100);
    EXPECT_GT(CountPixels(hud, 10, 10, 150, 17, Lit), 300);
    // No scoreboard: no line in the divider's column stands out from the columns
    // beside it (the sky behind the HUD is bright everywhere).
    auto dividerRows = [](const Screenshot& s) {
        auto sum = [&s](int x, int y) { return Red(s.At(x, y)) + Green(s.At(x, y)) + Blue(s.At(x, y)); };
        int rows = 0;
        for (int y = 80; y < 540; ++y) rows += sum(400, y) > std::max(sum(395, y), sum(405, y)) + 60 ? 1 : 0;
        return rows;
    };
    EXPECT_LT(dividerRows(hud), 50);
    // The scene shows where the HUD draws nothing: a lit sky at the top right,
    // away from the panels and labels, and a ground of another colour below it.
    const std::vector<double> sky = MeanColour(hud, 540, 30, 780, 150);
    const std::vector<double> ground = MeanColour(hud, 300, 450, 780, 570);
    double difference = 0.0;
    for (int i = 0; i < 3; ++i) difference += std::fabs(sky[i] - ground[i]);
    EXPECT_GT(sky[0] + sky[1] + sky[2], 60.0) << "the sky is lit behind the HUD";
    EXPECT_GT(difference, 15.0) << "sky " << sky[0] << " " << sky[1] << " " << sky[2] << ", ground " << ground[0] << " "
                                << ground[1] << " " << ground[2];

    // The scoreboard: panel at (50, 42), 700 x 516: the white divider at x 400
    // and the white frame at the top and bottom.
    EXPECT_GT(CountPixels(scores, 400, 80, 401, 540, Bright), 400);
    EXPECT_GT(dividerRows(scores), 400);
    EXPECT_GT(CountPixels(scores, 60, 42, 740, 43, Bright), 600);
    EXPECT_GT(CountPixels(scores, 60, 558, 740, 559, Bright), 600);
    // Cyan team-0 texts in the left half, below the column titles.
    EXPECT_GT(
        CountPixels(scores, 55, 77, 395, 200,
                    [](uint32_t c) { return (c >> 16 & 0xFF) > 90 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; }),
        20);
}
