// The test-ragdoll key in the real executable, headless: Q held for one frame
// drops one ragdoll that belongs to no human, at x and z 0 to 24 and height 150,
// and the run goes on to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

// Runs the game with the input script; returns the lines of the drops.
std::vector<std::string> Drops(GameFolder& game, const std::string& input, int frames) {
    game.Write("input.txt", input);
    const std::vector<std::string> lines = game.Run(
        std::string(kHeadlessRun) + " BX_SEED=3 BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" + std::to_string(frames));
    std::vector<std::string> drops;
    for (const std::string& line : lines) {
        if (line.find("CHavok::[Test ragdoll dropped at (") != std::string::npos) drops.push_back(line);
    }
    return drops;
}

}  // namespace

TEST(RagdollKeyRunTest, QDropsOneTestRagdollPerHeldFrame) {
    GameFolder game;
    ASSERT_TRUE(game.Make("ragdoll_key"));
    const auto drops = Drops(game, "120 key_down Q\n121 key_up Q\n160 key_down Q\n162 key_up Q\n", 240);
    ASSERT_EQ(drops.size(), 3u) << "one for the first press, two for the second held two frames";
    for (const std::string& drop : drops) {
        float x = -1, y = -1, z = -1;
        const size_t at = drop.find("dropped at (");
        ASSERT_EQ(std::sscanf(drop.c_str() + at, "dropped at (%f, %f, %f)", &x, &y, &z), 3) << drop;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 24.0f);
        EXPECT_EQ(y, 150.0f);
        EXPECT_GE(z, 0.0f);
        EXPECT_LE(z, 24.0f);
    }
    // Without the key nothing drops.
    EXPECT_TRUE(Drops(game, "", 60).empty());
}
