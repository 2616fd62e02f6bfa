// The robots of an offline practice in the real executable: every robot of the
// game is in the world after the start, the AI script runs once the warm-up is
// over and sends robots along paths, and a fixed seed repeats the robots' world.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::Has;
using run_lines::StartingWith;

struct RobotLine {
    int inUse, onPath, reached, calls;
};

class RobotsOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Make("robots_offline"));
        game.Write("input.txt", kStartOfflineInput);
    }

    std::vector<std::string> Run(const std::string& seed, int frames) {
        return game.Run(std::string(kHeadlessRun) + " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                        std::to_string(frames) + " BX_WORLD_HASH_EVERY=100 BX_SEED=" + seed);
    }

    static std::vector<RobotLine> Robots(const std::vector<std::string>& lines) {
        std::vector<RobotLine> out;
        for (const std::string& line : StartingWith(lines, "CGameWorld::[Robots: ")) {
            RobotLine r{};
            if (std::sscanf(line.c_str(),
                            "CGameWorld::[Robots: %d in use, %d on a path, %d path points reached, %d script calls]",
                            &r.inUse, &r.onPath, &r.reached, &r.calls) == 4) {
                out.push_back(r);
            }
        }
        return out;
    }

    GameFolder game;
};

TEST_F(RobotsOfflineTest, EveryRobotIsInTheWorldAndTheScriptSendsThemAlongPaths) {
    const std::vector<std::string> lines = Run("5", 600);
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    int placed = 0;
    for (const std::string& line : StartingWith(lines, "CGameWorld::[")) {
        if (std::sscanf(line.c_str(), "CGameWorld::[%d robots in the world]", &placed) == 1) break;
    }
    ASSERT_GT(placed, 0);
    EXPECT_TRUE(Has(lines, "Loaded robot part 'LightChassis_Wheels.ms3d'"));
    const std::vector<RobotLine> robots = Robots(lines);
    ASSERT_GE(robots.size(), 4u);
    EXPECT_EQ(robots.front().inUse, placed);
    EXPECT_EQ(robots.front().calls, 0);  // the warm-up
    EXPECT_GT(robots.back().calls, 10);
    EXPECT_GT(robots.back().onPath, 0);
    EXPECT_EQ(robots.back().inUse, placed);
    // The robots' shadow casters of the light map are drawn, not skipped.
    EXPECT_FALSE(Has(lines, "The scene's robot shadow pass is skipped"));
}

TEST_F(RobotsOfflineTest, TheSameSeedRepeatsTheRobotsWorld) {
    const std::vector<std::string> first = Run("11", 450);
    if (!Has(first, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    const std::vector<std::string> again = Run("11", 450);
    const std::vector<std::string> hashes = StartingWith(first, "CGameWorld::[World hash ");
    ASSERT_GE(hashes.size(), 2u);
    EXPECT_EQ(hashes, StartingWith(again, "CGameWorld::[World hash "));
    EXPECT_EQ(StartingWith(first, "CGameWorld::[Robots: "), StartingWith(again, "CGameWorld::[Robots: "));
}

// The ground-height hooks installed at start-up: with a robot taken and the
// chase camera swung right under it, the camera still stands just above the
// terrain (not at the fixed floor under a hill), and every waypoint the script
// sets lies on the terrain.
TEST_F(RobotsOfflineTest, TheChaseCameraAndTheWaypointsFollowTheGround) {
    game.Write("input.txt", std::string(kStartOfflineInput) +
                                "200 key_down SPACE\n204 key_up SPACE\n"
                                "260 mouse_move 0 -100000\n");
    const std::vector<std::string> lines = Run("5", 600);
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    const std::vector<std::string> ground = StartingWith(lines, "CGameWorld::[Ground: ");
    ASSERT_GE(ground.size(), 4u);
    float above = 0.0f;
    int grounded = 0, ends = 0;
    ASSERT_EQ(std::sscanf(ground.back().c_str(), "CGameWorld::[Ground: camera %f above it, %d of %d path ends on it]",
                          &above, &grounded, &ends),
              3)
        << ground.back();
    EXPECT_GE(above, 0.0f) << "the camera went under the terrain";
    EXPECT_LT(above, 1.0f) << "the camera should sit on the ground clearance, not on a fixed floor";
    EXPECT_GT(ends, 0);
    EXPECT_EQ(grounded, ends);
}

// The 64-robot drive: "# of Players" set to 64 on the map selection (its
// drop-down opened at (345, 400), the fourth row at (300, 470)), a robot taken,
// and the script driving every robot for over a minute of world time. At no tick
// are more than 2 % of the living robots (one of 64) on their side or back for
// more than five seconds.
TEST_F(RobotsOfflineTest, SixtyFourRobotsDrivingStayOnTheirWheels) {
    game.Write("input.txt",
               "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
               "170 mouse_pos 345 400\n172 button_down 0\n174 button_up 0\n"
               "180 mouse_pos 300 470\n182 button_down 0\n184 button_up 0\n"
               "200 mouse_pos 400 445\n202 button_down 0\n204 button_up 0\n"
               "270 key_down SPACE\n274 key_up SPACE\n");
    const std::vector<std::string> lines = Run("7", 4400);
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    ASSERT_TRUE(Has(lines, "CGameWorld::[64 robots in the world]"));
    const std::vector<std::string> down = StartingWith(lines, "CGameWorld::[Robots down: ");
    ASSERT_GE(down.size(), 40u);
    int now = 0, living = 0, worst = 0, worstLiving = 0;
    ASSERT_EQ(std::sscanf(down.back().c_str(),
                          "CGameWorld::[Robots down: %d of %d living on their side or back for more than 5 s; "
                          "at worst %d of %d]",
                          &now, &living, &worst, &worstLiving),
              4)
        << down.back();
    ASSERT_GT(worstLiving, 0);
    EXPECT_LE(worst * 50, worstLiving) << down.back();
}

}  // namespace
