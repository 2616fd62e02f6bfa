// The test-ragdoll key in the real executable, headless: Q held for one frame
// drops one ragdoll that belongs to no human, at x and z 0 to 24 and height 150,
// and the run goes on to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RagdollKeyRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_ragdoll_key_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the game with the input script; returns the standard output's lines.
    std::vector<std::string> Run(const std::string& input, int frames) {
        std::ofstream(fs::path(dir) / "input.txt") << input;
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_SEED=3 "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                              std::to_string(frames) + " '" + std::string(BX_GAME_DIR) +
                              "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> Drops(const std::vector<std::string>& lines) {
        std::vector<std::string> drops;
        for (const std::string& line : lines) {
            if (line.find("CHavok::[Test ragdoll dropped at (") != std::string::npos) drops.push_back(line);
        }
        return drops;
    }

    std::string dir;
};

}  // namespace

TEST_F(RagdollKeyRunTest, QDropsOneTestRagdollPerHeldFrame) {
    const auto lines = Run("120 key_down Q\n121 key_up Q\n160 key_down Q\n162 key_up Q\n", 240);
    const auto drops = Drops(lines);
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
    EXPECT_TRUE(Drops(Run("", 60)).empty());
}
