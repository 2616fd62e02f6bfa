// Offline practice in the real executable: the map's vegetation is placed on the
// loaded ground before the physics world takes its static collision, and the
// particle update runs in the frame. A build whose main menu has no offline start
// yet skips the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "Practice Offline" of the main menu, then "Start Offline Practice" (800 x 600).
const char kStartOffline[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n";

class EffectsOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_effects_offline_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
        std::ofstream(fs::path(dir) / "input.txt") << kStartOffline;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::vector<std::string> Run() {
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=260 BX_SEED=5 '" +
                              std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static size_t IndexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) return i;
        }
        return lines.size();
    }

    std::string dir;
};

TEST_F(EffectsOfflineTest, VegetationIsPlacedOnTheLoadedGroundBeforeTheStaticCollision) {
    const std::vector<std::string> lines = Run();
    const size_t start = IndexOf(lines, "Starting offline practice...");
    if (start == lines.size()) GTEST_SKIP() << "the main menu has no offline start in this build";
    const size_t heights = IndexOf(lines, "LoadRawHeightmap[ Loaded heighmap", start);
    const size_t placed = IndexOf(lines, "environment objects]", start);
    const size_t statics = IndexOf(lines, "CHavokPhysics::[Adding static collision geometry...]", start);
    ASSERT_LT(placed, lines.size());
    EXPECT_NE(lines[placed].find("Placed 2 of 2 environment objects"), std::string::npos) << lines[placed];
    EXPECT_LT(heights, placed);
    EXPECT_LT(placed, statics);
    // The frame's particle update replaced the waiting line.
    EXPECT_EQ(IndexOf(lines, "Particle ring (EmitParticle): not yet"), lines.size());
}

}  // namespace
