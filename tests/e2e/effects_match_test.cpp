// The real executable offscreen in an offline match: the map's vegetation is
// placed and drawn as billboards, and the console's "kill" blows up the player's
// robot in front of the chase camera, whose explosion fills the middle of the
// next picture with its glowing particles and, once the glow is over, leaves a
// scorch on the ground where the robot stood. The robot's machine gun, turned
// to one side, fires tracers across the chase camera's view.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

namespace {

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Offline practice with the given seed and a robot taken as in the other match
// pictures, then the given input events and console lines; the run's log lines.
std::vector<std::string> RunMatch(const fs::path& dir, int seed, const std::string& input, const std::string& console,
                                  int frames) {
    PrepareRunFolder(dir);
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                     << input;
    std::ofstream(dir / "console.txt") << console;
    const std::string command =
        "cd '" + dir.string() + "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed " +
        "BX_SEED=" + std::to_string(seed) +
        " BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=" + std::to_string(frames) + " '" +
        std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run did not end cleanly";
    return ReadLogLines(dir);
}

// The robot of seed 5 (it carries a cannon), the given input events, and "kill"
// at frame 258.
std::vector<std::string> RunKill(const fs::path& dir, const std::string& input, int frames) {
    return RunMatch(dir, 5, input, "258 kill\n", frames);
}

}  // namespace

TEST(EffectsMatchRun, AnExplosionGlowsInTheMiddleOfThePicture) {
    TempDir temp("effects_match");
    ASSERT_TRUE(temp.Made());
    // A picture of the robot, "kill", and a picture a few frames into the explosion.
    const std::vector<std::string> lines =
        RunKill(temp.Path(), "256 key_down F5\n257 key_up F5\n264 key_down F5\n265 key_up F5\n", 267);
    EXPECT_TRUE(Logged(lines, "Placed 800 of 800 environment objects"));
    EXPECT_FALSE(Logged(lines, "The scene's GPU particle pass is skipped"));
    EXPECT_FALSE(Logged(lines, "The scene's particle pass is skipped"));
    const std::vector<fs::path> files = ScreenshotsInLog(temp.Path(), lines);
    ASSERT_EQ(files.size(), 2u);
    Screenshot before, after;
    ASSERT_TRUE(ReadScreenshot(files[0], &before));
    ASSERT_TRUE(ReadScreenshot(files[1], &after));

    // The middle of the picture, where the chase camera holds the robot.
    const int x0 = before.width * 35 / 100, x1 = before.width * 65 / 100;
    const int y0 = before.height * 25 / 100, y1 = before.height * 60 / 100;
    const int area = (x1 - x0) * (y1 - y0);
    auto glowing = [](uint32_t c) { return BrighterThan(c, 225); };
    const int robot = CountPixels(before, x0, y0, x1, y1, glowing);
    const int blast = CountPixels(after, x0, y0, x1, y1, glowing);
    // Before: the robot's hull, ground and sky, nothing near white. After: the
    // added-up glow of the blast's particles over most of the middle.
    EXPECT_LT(robot, area / 20) << robot << " of " << area;
    EXPECT_GT(blast, area / 3) << blast << " of " << area;
}

TEST(EffectsMatchRun, TheBlastLeavesAScorchWhereTheRobotStood) {
    TempDir temp("effects_match_scorch");
    ASSERT_TRUE(temp.Made());
    // One picture a second after the blast: its glow is gone, and the smoke and
    // the wreck's debris have not yet covered the spot.
    const std::vector<std::string> lines = RunKill(temp.Path(), "295 key_down F5\n296 key_up F5\n", 298);
    const std::vector<fs::path> files = ScreenshotsInLog(temp.Path(), lines);
    ASSERT_EQ(files.size(), 1u);
    Screenshot after;
    ASSERT_TRUE(ReadScreenshot(files[0], &after));

    // The ground below the middle of the picture, where the robot stood, is
    // nearly all scorched; the grass beside it and beyond it has no pixel this
    // dark. Without the decal pass none of the spot is this dark either.
    auto scorched = [](uint32_t c) { return DarkerThan(c, 60); };
    const int w = after.width, h = after.height;
    const int y0 = h * 47 / 60, y1 = h * 9 / 10;
    struct Region {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Region spot{"spot", w * 3 / 8, y0, w * 5 / 8, y1};
    const int spotArea = (spot.x1 - spot.x0) * (spot.y1 - spot.y0);
    const int burnt = CountPixels(after, spot.x0, spot.y0, spot.x1, spot.y1, scorched);
    EXPECT_GT(burnt, spotArea * 3 / 4) << burnt << " of " << spotArea;
    for (const Region& grass : {Region{"beside", w * 7 / 10, y0, w * 7 / 8, y1},
                                Region{"beyond", w * 3 / 8, h * 2 / 3, w * 5 / 8, h * 11 / 15}}) {
        const int area = (grass.x1 - grass.x0) * (grass.y1 - grass.y0);
        const int dark = CountPixels(after, grass.x0, grass.y0, grass.x1, grass.y1, scorched);
        EXPECT_LT(dark, area / 20) << grass.name << ": " << dark << " of " << area;
    }
}

TEST(EffectsMatchRun, TracersFlyAcrossTheViewBesideTheRobot) {
    TempDir temp("effects_match_tracers");
    ASSERT_TRUE(temp.Made());
    // The robot of seed 3 carries a machine gun. With the handbrake held, the gun
    // view (right button) turns the camera and the gun about 30 degrees to the
    // left; once the button is let go the camera turns back behind the robot and
    // the gun keeps pointing left, so its bullets fly off across the view. Fire
    // is held for twelve frames, with a picture at the eighth; the second picture
    // is taken with the same camera once the bullets are gone. The muzzle flash
    // above the gun and the flare the fire sends up only light the sky.
    const std::vector<std::string> lines =
        RunMatch(temp.Path(), 3,
                 "244 key_down SPACE\n246 button_down 1\n248 mouse_move -100 0\n256 button_up 1\n"
                 "258 mouse_move 100 0\n266 button_down 0\n274 key_down F5\n275 key_up F5\n278 button_up 0\n"
                 "300 key_down F5\n301 key_up F5\n",
                 "", 303);
    const std::vector<fs::path> files = ScreenshotsInLog(temp.Path(), lines);
    ASSERT_EQ(files.size(), 2u);
    Screenshot firing, after;
    ASSERT_TRUE(ReadScreenshot(files[0], &firing));
    ASSERT_TRUE(ReadScreenshot(files[1], &after));
    ASSERT_EQ(firing.width, after.width);
    ASSERT_EQ(firing.height, after.height);
    const int w = firing.width, h = firing.height;

    // Pixels near white while the gun fires and not afterwards, in a band below
    // the gun's height on either side of the robot (the HUD's texts on the left
    // are the same in both pictures). The tracers' added-up glow streaks across
    // the band on the gun's side; the other side has none.
    auto tracerPixels = [&](int x0, int x1) {
        const int y0 = h * 40 / 100, y1 = h * 52 / 100;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += BrighterThan(firing.At(x, y), 225) && !BrighterThan(after.At(x, y), 225);
        return n;
    };
    const int area = (w * 20 / 100) * (h * 52 / 100 - h * 40 / 100);
    const int gunSide = tracerPixels(w * 15 / 100, w * 35 / 100);
    const int otherSide = tracerPixels(w * 65 / 100, w * 85 / 100);
    EXPECT_GT(gunSide, area / 50) << gunSide << " of " << area;
    EXPECT_LT(otherSide, area / 500) << otherSide << " of " << area;
}
