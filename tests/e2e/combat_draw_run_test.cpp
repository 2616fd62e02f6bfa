// The battle's model drawing in the real executable, headless: the scene's gib
// pass is installed and the robot effect with its gib technique compiles, and in
// a battle of 1,500 frames the dirt that landing rockets and shells throw up
// stays in the world (it used to start under the ground and fall out of it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::Has;

TEST(CombatDrawRun, TheGibPassDrawsAndLandingShotsLoseNoDirt) {
    GameFolder game;
    ASSERT_TRUE(game.Make("combat_draw_run"));
    game.Write("input.txt", std::string(kStartOfflineInput) + "230 key_down SPACE\n234 key_up SPACE\n");
    // Seed 11 lands many rockets and shells in the first minute.
    const std::vector<std::string> lines =
        game.Run(std::string(kHeadlessRun) + " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=1500 BX_SEED=11");
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    int dirtBodies = 0, dirtLost = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("The scene's gib model pass is skipped"), std::string::npos) << line;
        if (line.find("robots.fx") != std::string::npos) {
            EXPECT_EQ(line.find("rror"), std::string::npos) << line;
        }
        dirtBodies += line.find("CreateModelConvexShape::(45)") != std::string::npos;
        dirtLost += line.find("Loose body of model 45 left the world") != std::string::npos;
    }
    ASSERT_EQ(dirtBodies, 1) << "no shot landed: the run shows nothing of the dirt";
    EXPECT_EQ(dirtLost, 0);
}

}  // namespace
