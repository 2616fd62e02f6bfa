// The robot battle in the real executable, headless: the map selection set to 64
// players (and 6,000 infantry for the full battle) by clicks, then the robots
// drive under the AI script with nobody at the controls. Over 5,000 frames they
// move, reach path points, die and come back at their bases, and one that falls
// below the ground is put back; in the full battle robots lose energy and die
// among the soldiers, and a fixed seed repeats it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::Has;
using run_lines::StartingWith;

// On the 800 x 600 screen "Map Selection" stands at (200, 125): each drop-down's
// list opens from its arrow, and the fourth item ("64", "6000") lies 73 below the
// control's top. The mouse rests on the item to pick it, then a click closes the list.
const char kPlayersInput[] =
    "170 mouse_pos 345 404\n172 button_down 0\n174 button_up 0\n"
    "190 mouse_pos 260 470\n200 button_down 0\n202 button_up 0\n";
const char kInfantryInput[] =
    "230 mouse_pos 545 404\n232 button_down 0\n234 button_up 0\n"
    "250 mouse_pos 460 470\n260 button_down 0\n262 button_up 0\n";
// "Practice Offline" of the main menu, then "Start Offline Practice".
const char kOpenMapSelection[] = "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n";
const char kStartPractice[] = "300 mouse_pos 400 445\n302 button_down 0\n304 button_up 0\n";
constexpr int kStartFrame = 305;

struct Battle {
    int kills, deaths, respawns, returns, hits, hurt, moved, standing, soldiers;
};
struct Robots {
    int inUse, onPath, reached, calls;
};

std::vector<Battle> BattleLines(const std::vector<std::string>& lines) {
    std::vector<Battle> out;
    for (const std::string& line : StartingWith(lines, "CGameWorld::[Battle: ")) {
        Battle b{};
        if (std::sscanf(line.c_str(),
                        "CGameWorld::[Battle: %d kills, %d deaths, %d respawns, %d back from below the ground, %d "
                        "hits, %d hurt, %d moved, %d of %d soldiers standing]",
                        &b.kills, &b.deaths, &b.respawns, &b.returns, &b.hits, &b.hurt, &b.moved, &b.standing,
                        &b.soldiers) == 9) {
            out.push_back(b);
        }
    }
    return out;
}

std::vector<Robots> RobotLines(const std::vector<std::string>& lines) {
    std::vector<Robots> out;
    for (const std::string& line : StartingWith(lines, "CGameWorld::[Robots: ")) {
        Robots r{};
        if (std::sscanf(line.c_str(),
                        "CGameWorld::[Robots: %d in use, %d on a path, %d path points reached, %d script calls]",
                        &r.inUse, &r.onPath, &r.reached, &r.calls) == 4) {
            out.push_back(r);
        }
    }
    return out;
}

// The lines logged after the game started.
std::vector<std::string> AfterStart(const std::vector<std::string>& lines) {
    const size_t started = run_lines::IndexOf(lines, "CGameWorld::[Spawn Completed]");
    if (started == lines.size()) return {};
    return {lines.begin() + long(started), lines.end()};
}

class BattleRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Make("battle_run")); }

    std::vector<std::string> Run(bool fullInfantry, int battleFrames, int hashEvery, const std::string& seed,
                                 const std::string& settings = "") {
        game.Write("input.txt", std::string(kOpenMapSelection) + kPlayersInput + (fullInfantry ? kInfantryInput : "") +
                                    kStartPractice);
        return game.Run(std::string(kHeadlessRun) +
                        " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" + std::to_string(kStartFrame + battleFrames) +
                        " BX_WORLD_HASH_EVERY=" + std::to_string(hashEvery) + " BX_SEED=" + seed + settings);
    }

    GameFolder game;
};

TEST_F(BattleRunTest, SixtyFourRobotsDriveFiveThousandFramesUnderTheScript) {
    // Ten frames of a crushing gravity half-way through drive robots through the
    // ground; they are put back at their bases and stay on it afterwards.
    game.Write("console.txt", "2300 set_gravity -30000\n2310 set_gravity -12\n");
    const std::vector<std::string> lines = Run(false, 5000, 250, "7", " BX_CONSOLE_SCRIPT=console.txt");
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    ASSERT_TRUE(Has(lines, "with 64 players, and 500 infantry."));
    ASSERT_TRUE(Has(lines, "CGameWorld::[64 robots in the world]"));
    const std::vector<std::string> game = AfterStart(lines);
    const std::vector<Robots> robots = RobotLines(game);
    const std::vector<Battle> battle = BattleLines(game);
    ASSERT_GE(robots.size(), 18u);  // a line every 250 of the 5,000 frames
    ASSERT_EQ(battle.size(), robots.size());
    EXPECT_EQ(robots.back().calls > 10000, true) << robots.back().calls << " script calls";
    // Paths are followed: robots reach their path points, and go on reaching
    // them long after the first ones (a robot that drove past a point it was
    // heading for used to chase it for the rest of its life).
    EXPECT_GT(robots.back().reached, 10);
    EXPECT_GT(robots.back().onPath, 32);
    ASSERT_GE(robots.size(), 7u);
    EXPECT_GT(robots.back().reached - robots[5].reached, 20) << "points reached after frame 1,500";
    // Robots keep moving between any two lines.
    for (size_t i = 1; i < battle.size(); ++i) EXPECT_GE(battle[i].moved, 8) << "line " << i;
    // Robots fight: they are hit, die and come back at their bases; every robot
    // not waiting for its respawn is in the world.
    const Battle& end = battle.back();
    EXPECT_GT(end.hits, 0);
    EXPECT_GT(end.deaths, 0);
    EXPECT_GT(end.respawns, 0);
    for (size_t i = 0; i < battle.size(); ++i) {
        EXPECT_EQ(robots[i].inUse, 64 - (battle[i].deaths - battle[i].respawns)) << "line " << i;
    }
    // The robots driven through the ground came back without a death and stayed
    // up: fewer returns in the last 2,000 frames than there are robots (each one
    // put back used to keep the speed of its fall and drop through again).
    EXPECT_GE(end.returns, 1);
    EXPECT_LT(end.returns - battle[battle.size() - 9].returns, 64);
}

TEST_F(BattleRunTest, AFullBattleHurtsAndKillsRobotsAndASeedRepeatsIt) {
    const std::vector<std::string> first = Run(true, 1200, 100, "11");
    if (!Has(first, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    ASSERT_TRUE(Has(first, "with 64 players, and 6000 infantry."));
    EXPECT_TRUE(Has(first, "CGameWorld::[Infantry laid out: 3000 blue, 3000 red]"));
    const std::vector<Battle> battle = BattleLines(AfterStart(first));
    ASSERT_GE(battle.size(), 10u);
    EXPECT_EQ(battle.front().soldiers, 6000);
    const Battle& end = battle.back();
    EXPECT_GT(end.hits, 0);
    EXPECT_GT(end.hurt + end.deaths, 0);
    EXPECT_GT(end.deaths, 0);
    EXPECT_GT(end.respawns, 0);
    EXPECT_LT(end.standing, 6000);  // soldiers fall too

    const std::vector<std::string> again = Run(true, 1200, 100, "11");
    const std::vector<std::string> hashes = StartingWith(AfterStart(first), "CGameWorld::[World hash ");
    ASSERT_GE(hashes.size(), 10u);
    EXPECT_EQ(StartingWith(AfterStart(again), "CGameWorld::[World hash "), hashes);
    EXPECT_EQ(StartingWith(AfterStart(again), "CGameWorld::[Battle: "),
              StartingWith(AfterStart(first), "CGameWorld::[Battle: "));
}

}  // namespace
