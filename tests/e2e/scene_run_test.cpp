// The real executable offscreen: an offline practice started from the main menu,
// a robot taken, the HUD hidden (gv_freelook 1) and an F5 screenshot of the
// match: the scene is drawn, not one colour, with the sky above unlike the ground below,
// and the match's log is free of render-group overflows and missing occlusion maps.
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
    const fs::path dir = temp.Path();
    PrepareRunFolder(dir);
    // The HUD hidden from frame 250, so the picture is the scene alone.
    std::ofstream(dir / "console.txt") << "250 gv_freelook 1\n";
    Screenshot shot;
    ASSERT_TRUE(MatchScreenshot(dir, "BX_CONSOLE_SCRIPT=console.txt", &shot));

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

    // The sky's groups keep within their vertex buffers, and the map's
    // occlusion map is there to load.
    std::ifstream log(dir / "output.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Not enough space in the VB!"), std::string::npos);
    EXPECT_EQ(text.find("_AO.tga' [DOES NOT EXIST]"), std::string::npos);
    EXPECT_NE(text.find("Water Vertex Buffer Size"), std::string::npos);
}
