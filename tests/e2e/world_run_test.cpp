// The world's console commands in the real executable, headless: gang
// definitions taken and refused, the cheats and the pool views run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the real executable on a console script and searches what it printed for the answer to each
// command. SetUp builds a temporary game folder, and RunScript writes the script there, starts the
// game through the shell and returns standard output and standard error as one text. The checks
// are text searches, so rewording a console message in the game breaks them.
class WorldRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("world_e2e"));
        dir = temp.Path();
        const fs::path game = BX_GAME_DIR;
        // Copied, not linked, so a write to the configuration during the run can't reach the game
        // folder's own file.
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            // LogFiles was created above as a real directory; linking it too would throw because
            // the name exists, and logs would land in the game folder.
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
    }
    // Runs the game with a console script; returns the standard output.
    std::string RunScript(const std::string& script, const std::string& environment) {
        std::ofstream(fs::path(dir) / "script.txt") << script;
        // The cd makes script.txt and output.txt resolve in the temporary folder. `environment`
        // goes in unquoted, so it may hold several NAME=value pairs parted by spaces.
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual "
                              "BX_CONSOLE_SCRIPT=script.txt " +
                              environment + " '" + std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        // EXPECT rather than ASSERT, because ASSERT's bare return doesn't compile in a function
        // that returns a string.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir temp;
    std::string dir;
};

TEST_F(WorldRunTest, GangDefinitionsAndTheWorldCommandsRun) {
    const std::string output = RunScript(
        "2 define_gang 0 Vipers 1 2 3 4 5 6 7 8 9 10 11\n"
        "3 define_gang 5 Cobras 1 2 3 4 5 6 7 8 9 10 11\n"
        "4 define_gang 1 Cobras 1 2 3\n"
        "5 show_me_the_money\n"
        "6 i_win_sucka\n"
        "7 view_actor 2\n"
        "8 view_vehicle 4\n"
        "9 view_actor 350\n"
        "12 exit\n",
        "BX_FRAME_LIMIT=40");
    EXPECT_NE(output.find("CGangManager::[Defined gang 'Vipers']"), std::string::npos);
    // Covers both Cobras lines: index 5 is out of range, and index 1 comes with 3 numbers instead
    // of 11.
    EXPECT_EQ(output.find("Defined gang 'Cobras'"), std::string::npos);
    EXPECT_NE(output.find("Refused 'define_gang': the index must be 0 to 2"), std::string::npos);
    EXPECT_NE(output.find("Refused 'define_gang': give an index 0 to 2, a name and 11 numbers"), std::string::npos);
    EXPECT_NE(output.find("Refused 'view_actor': index must be 0 to 349"), std::string::npos);
    // None of the world's commands waits any longer.
    for (const char* command : {"define_gang", "show_me_the_money", "i_win_sucka", "view_actor", "view_vehicle"}) {
        std::string waiting = "'";
        waiting.append(command).append("' needs");
        EXPECT_EQ(output.find(waiting), std::string::npos) << command;
    }
}

}  // namespace
