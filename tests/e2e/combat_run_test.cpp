// The battle in the real executable: after the offline start the infantry are
// laid out and take part in the world, whose hashes a fixed seed repeats; with
// the infantry switched off the world runs otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::Has;

class CombatRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Make("combat_run"));
        game.Write("input.txt", kStartOfflineInput);
        game.Write("humans_off.txt", "1 gv_o_humans 0\n");
        game.Write("nothing.txt", "# no console lines\n");
    }

    // 300 headless frames with the seed and console script; the output's lines.
    std::vector<std::string> Run(const std::string& seed, const std::string& script) {
        return game.Run(std::string(kHeadlessRun) + " BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=" + script +
                        " BX_FRAME_LIMIT=300 BX_WORLD_HASH_EVERY=40 BX_SEED=" + seed);
    }

    // The hash lines after the game started (the menu's are the same either way).
    static std::vector<std::string> GameHashes(const std::vector<std::string>& lines) {
        const size_t started = run_lines::IndexOf(lines, "CGameWorld::[Spawn Completed]");
        if (started == lines.size()) return {};
        return run_lines::StartingWith({lines.begin() + long(started), lines.end()}, "CGameWorld::[World hash ");
    }

    GameFolder game;
};

TEST_F(CombatRunTest, TheInfantryTakePartAndASeedRepeatsTheBattle) {
    const std::vector<std::string> first = Run("11", "nothing.txt");
    if (!Has(first, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    // The map selection's infantry choice starts at 500: two armies of 250.
    EXPECT_TRUE(Has(first, "players, and 500 infantry."));
    EXPECT_TRUE(Has(first, "CGameWorld::[Infantry laid out: 250 blue, 250 red]"));
    const std::vector<std::string> hashes = GameHashes(first);
    ASSERT_GE(hashes.size(), 2u);
    EXPECT_EQ(GameHashes(Run("11", "nothing.txt")), hashes);

    const std::vector<std::string> off = Run("11", "humans_off.txt");
    EXPECT_FALSE(Has(off, "Infantry laid out"));
    const std::vector<std::string> offHashes = GameHashes(off);
    ASSERT_EQ(offHashes.size(), hashes.size());
    EXPECT_NE(offHashes.back(), hashes.back());
}

}  // namespace
