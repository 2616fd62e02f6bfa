// The real executable offscreen: an offline practice started from the main menu,
// a robot taken, the HUD hidden (gv_freelook 1) and an F5 screenshot of the
// match: the scene is drawn, not one colour, with the sky above unlike the ground below.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

TEST(SceneRun, AScreenshotOfAMatchShowsSkyAndGround) {
    TempDir temp("scene");
    ASSERT_TRUE(temp.Made());
    const fs::path dir = temp.Path(), game = BX_GAME_DIR;
    PrepareRunFolder(dir);
    // "Practice Offline", then "Start Offline Practice", a robot taken, the HUD
    // hidden, and the screenshot once the fade from black is over.
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                        "300 key_down F5\n301 key_up F5\n";
    std::ofstream(dir / "console.txt") << "250 gv_freelook 1\n";
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=305 '" +
                                game.string() + "/BrontaxOnline' play > output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir / "data" / "screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    Screenshot shot;
    ASSERT_TRUE(ReadScreenshot(shots[0], &shot));
    ASSERT_GE(shot.width, 320);
    ASSERT_GE(shot.height, 240);

    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 200u) << "the picture is not one colour";
    // The sky's band at the top against the ground's band at the bottom, away
    // from the overlays' text at the left edge and the bottom line.
    const std::vector<double> sky = MeanColour(shot, shot.width / 3, shot.height / 20, shot.width, shot.height / 4);
    const std::vector<double> ground =
        MeanColour(shot, shot.width / 3, shot.height * 3 / 4, shot.width, shot.height * 19 / 20);
    double difference = 0.0;
    for (int i = 0; i < 3; ++i) difference += std::fabs(sky[i] - ground[i]);
    EXPECT_GT(difference, 15.0) << "sky " << sky[0] << " " << sky[1] << " " << sky[2] << ", ground " << ground[0] << " "
                                << ground[1] << " " << ground[2];
    EXPECT_GT(sky[0] + sky[1] + sky[2], 60.0) << "the sky is lit";
}
