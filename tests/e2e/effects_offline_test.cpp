// Offline practice in the real executable: the map's vegetation is placed on the
// loaded ground before the physics world takes its static collision, and the
// particle update runs in the frame. A build whose main menu has no offline start
// yet skips the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::IndexOf;

TEST(EffectsOfflineTest, VegetationIsPlacedOnTheLoadedGroundBeforeTheStaticCollision) {
    GameFolder game;
    ASSERT_TRUE(game.Make("effects_offline"));
    game.Write("input.txt", kStartOfflineInput);
    const std::vector<std::string> lines =
        game.Run(std::string(kHeadlessRun) + " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=260 BX_SEED=5");
    const size_t start = IndexOf(lines, "Starting offline practice...");
    if (start == lines.size()) GTEST_SKIP() << "the main menu has no offline start in this build";
    const size_t heights = IndexOf(lines, "LoadRawHeightmap[ Loaded heighmap", start);
    const size_t placed = IndexOf(lines, "environment objects]", start);
    const size_t statics = IndexOf(lines, "CHavokPhysics::[Adding static collision geometry...]", start);
    ASSERT_LT(placed, lines.size());
    EXPECT_NE(lines[placed].find("Placed 800 of 800 environment objects"), std::string::npos) << lines[placed];
    EXPECT_LT(heights, placed);
    EXPECT_LT(placed, statics);
    // The frame's particle update replaced the waiting line.
    EXPECT_EQ(IndexOf(lines, "Particle ring (EmitParticle): not yet"), lines.size());
}

}  // namespace
