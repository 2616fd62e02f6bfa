// The battle in the real executable: after the offline start the infantry are
// laid out and take part in the world, whose hashes a fixed seed repeats; with
// the infantry switched off the world runs otherwise.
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

class CombatRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_combat_run_XXXXXX";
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
        std::ofstream(fs::path(dir) / "humans_off.txt") << "1 gv_o_humans 0\n";
        std::ofstream(fs::path(dir) / "nothing.txt") << "# no console lines\n";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // 300 headless frames with the seed and console script; the output's lines.
    std::vector<std::string> Run(const std::string& seed, const std::string& script) {
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=" +
                              script + " BX_FRAME_LIMIT=300 BX_WORLD_HASH_EVERY=40 BX_SEED=" + seed + " '" +
                              std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The hash lines after the game started (the menu's are the same either way).
    static std::vector<std::string> GameHashes(const std::vector<std::string>& lines) {
        std::vector<std::string> hashes;
        bool started = false;
        for (const std::string& line : lines) {
            if (line.find("CGameWorld::[Spawn Completed]") != std::string::npos) started = true;
            if (started && line.rfind("CGameWorld::[World hash ", 0) == 0) hashes.push_back(line);
        }
        return hashes;
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::string dir;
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
