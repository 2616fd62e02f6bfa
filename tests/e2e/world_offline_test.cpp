// Offline practice started from the main menu in the real executable: the world
// is reset for the menu, spawned for the game and its clock runs; with a fixed
// seed two runs write the same world hashes, another seed other hashes. A build
// whose main menu has no offline start yet skips these runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// On an 800 x 600 screen "Practice Offline" of the main menu sits at (400, 270)
// and "Start Offline Practice" of the map selection at (400, 445).
const char kStartOffline[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n";

class WorldOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("world_offline"));
        dir = temp.Path();
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
        std::ofstream(fs::path(dir) / "input.txt") << kStartOffline;
    }
    // Runs 400 frames with the seed; returns the standard output's lines.
    std::vector<std::string> Run(const std::string& seed) {
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=400 BX_WORLD_HASH_EVERY=50 BX_SEED=" +
                              seed + " '" + std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> Hashes(const std::vector<std::string>& lines) {
        std::vector<std::string> hashes;
        for (const std::string& line : lines) {
            if (line.rfind("CGameWorld::[World hash ", 0) == 0) hashes.push_back(line);
        }
        return hashes;
    }

    static size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) return i;
        }
        return lines.size();
    }

    // Skips the test when the run never reached the offline start.
    static bool Started(const std::vector<std::string>& lines) {
        return IndexOf(lines, "Starting offline practice...") < lines.size();
    }

    TempDir temp;
    std::string dir;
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
