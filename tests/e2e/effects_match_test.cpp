// The real executable offscreen in an offline match: the map's vegetation is
// placed and drawn as billboards, and the console's "kill" blows up the player's
// robot in front of the chase camera, whose explosion fills the middle of the
// next picture with its glowing particles.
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

}  // namespace

TEST(EffectsMatchRun, AnExplosionGlowsInTheMiddleOfThePicture) {
    TempDir temp("effects_match");
    ASSERT_TRUE(temp.Made());
    const fs::path dir = temp.Path();
    PrepareRunFolder(dir);
    // Offline practice and a robot taken as in the other match pictures; a picture
    // of the robot, "kill", and a picture a few frames into the explosion.
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                        "256 key_down F5\n257 key_up F5\n"
                                        "264 key_down F5\n265 key_up F5\n";
    std::ofstream(dir / "console.txt") << "258 kill\n";
    const std::string command =
        "cd '" + dir.string() +
        "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed BX_SEED=5 "
        "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=267 '" +
        std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const std::vector<std::string> lines = ReadLogLines(dir);
    EXPECT_TRUE(Logged(lines, "Placed 800 of 800 environment objects"));
    EXPECT_FALSE(Logged(lines, "The scene's GPU particle pass is not drawn yet"));
    EXPECT_FALSE(Logged(lines, "The scene's particle pass is not drawn yet"));
    const std::vector<fs::path> files = ScreenshotsInLog(dir, lines);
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
