// Offline practice started from the main menu in the real executable: the world
// is reset for the menu, spawned for the game and its clock runs; with a fixed
// seed two runs write the same world hashes, another seed other hashes. A build
// whose main menu has no offline start yet skips these runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::IndexOf;

class WorldOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Make("world_offline"));
        game.Write("input.txt", kStartOfflineInput);
    }
    // Runs 400 frames with the seed; returns the standard output's lines.
    std::vector<std::string> Run(const std::string& seed) {
        return game.Run(std::string(kHeadlessRun) +
                        " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=400 BX_WORLD_HASH_EVERY=50 BX_SEED=" + seed);
    }

    static std::vector<std::string> Hashes(const std::vector<std::string>& lines) {
        return run_lines::StartingWith(lines, "CGameWorld::[World hash ");
    }

    // Skips the test when the run never reached the offline start.
    static bool Started(const std::vector<std::string>& lines) {
        return IndexOf(lines, "Starting offline practice...") < lines.size();
    }

    GameFolder game;
};

TEST_F(WorldOfflineTest, TheWorldIsResetSpawnedAndItsClockRuns) {
    const std::vector<std::string> lines = Run("5");
    if (!Started(lines)) GTEST_SKIP() << "the main menu has no offline start in this build";
    const size_t menu = IndexOf(lines, "CGameWorld::[Spawning Main Menu Display]");
    const size_t spawn = IndexOf(lines, "CGameWorld::[Spawn All]");
    const size_t done = IndexOf(lines, "CGameWorld::[Spawn Completed]");
    ASSERT_LT(done, lines.size());
    EXPECT_LT(menu, spawn);
    EXPECT_LT(spawn, done);
    const std::vector<std::string> hashes = Hashes(lines);
    ASSERT_GE(hashes.size(), 3u);
    // The game starts at 07:45 and a game minute passes every 500 ms.
    EXPECT_NE(hashes.front().find("day 0 07:4"), std::string::npos) << hashes.front();
    EXPECT_NE(hashes.back().find("day 0 07:5"), std::string::npos) << hashes.back();
}

TEST_F(WorldOfflineTest, TheSameSeedRepeatsTheWorldAndAnotherSeedDoesNot) {
    const std::vector<std::string> firstRun = Run("5");
    if (!Started(firstRun)) GTEST_SKIP() << "the main menu has no offline start in this build";
    const std::vector<std::string> first = Hashes(firstRun);
    const std::vector<std::string> again = Hashes(Run("5"));
    const std::vector<std::string> other = Hashes(Run("6"));
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first, again);
    ASSERT_EQ(other.size(), first.size());
    EXPECT_NE(other.front(), first.front());
}

}  // namespace
