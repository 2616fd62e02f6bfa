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

}  // namespace
