// The real executable offscreen: an offline practice with a robot taken and an
// F5 screenshot from the chase camera. The player's robot sits in the middle of
// the picture, above the cross-hair, so that region holds the robot's dark
// hull, not the lit ground and sky it hid before robots reached the screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

TEST(RobotDrawRun, TheChaseCameraShowsThePlayersRobot) {
    TempDir temp("robot_draw");
    ASSERT_TRUE(temp.Made());
    const fs::path dir = temp.Path();
    PrepareRunFolder(dir);
    Screenshot shot;
    ASSERT_TRUE(MatchScreenshot(dir, "BX_SEED=5", &shot));

    // Around the cross-hair, between the HUD's side panels: the camera looks over the
    // robot at a height set by its muzzle, so the hull sits about the picture's middle.
    const int x0 = shot.width * 45 / 100, x1 = shot.width * 55 / 100;
    const int y0 = shot.height * 45 / 100, y1 = shot.height * 58 / 100;
    const int area = (x1 - x0) * (y1 - y0);
    // Dark and grey: the hull, unlike the green ground and the light sky and fog.
    const int hull = CountPixels(shot, x0, y0, x1, y1, [](uint32_t c) {
        const int high = std::max({Red(c), Green(c), Blue(c)}), low = std::min({Red(c), Green(c), Blue(c)});
        return high < 110 && high - low < 20;
    });
    EXPECT_GT(hull, area / 2) << hull << " of " << area << " pixels dark grey";
    // The ground below the robot stays the lit ground: the dark region is the robot, not a dark picture.
    const std::vector<double> ground =
        MeanColour(shot, shot.width * 40 / 100, shot.height * 70 / 100, shot.width * 60 / 100, shot.height * 80 / 100);
    EXPECT_GT(ground[1], 60.0) << "ground " << ground[0] << " " << ground[1] << " " << ground[2];
}
