// The robots of an offline practice in the real executable: every robot of the
// game is in the world after the start, the AI script runs once the warm-up is
// over and sends robots along paths, and a fixed seed repeats the robots' world.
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

// "Practice Offline" of the main menu, then "Start Offline Practice" (800 x 600).
const char kStartOffline[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n";

struct RobotLine {
    int inUse, onPath, reached, calls;
};

class RobotsOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_robots_offline_XXXXXX";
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

    std::vector<std::string> Run(const std::string& seed, int frames) {
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                              std::to_string(frames) + " BX_WORLD_HASH_EVERY=100 BX_SEED=" + seed + " '" +
                              std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(fs::path(dir) / "output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }

    static std::vector<RobotLine> Robots(const std::vector<std::string>& lines) {
        std::vector<RobotLine> out;
        for (const std::string& line : Matching(lines, "CGameWorld::[Robots: ")) {
            RobotLine r{};
            if (std::sscanf(line.c_str(),
                            "CGameWorld::[Robots: %d in use, %d on a path, %d path points reached, %d script calls]",
                            &r.inUse, &r.onPath, &r.reached, &r.calls) == 4) {
                out.push_back(r);
            }
        }
        return out;
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::string dir;
};

TEST_F(RobotsOfflineTest, EveryRobotIsInTheWorldAndTheScriptSendsThemAlongPaths) {
    const std::vector<std::string> lines = Run("5", 600);
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    int placed = 0;
    for (const std::string& line : Matching(lines, "CGameWorld::[")) {
        if (std::sscanf(line.c_str(), "CGameWorld::[%d robots in the world]", &placed) == 1) break;
    }
    ASSERT_GT(placed, 0);
    EXPECT_TRUE(Has(lines, "Loaded robot part 'LightChassis_Wheels.ms3d'"));
    const std::vector<RobotLine> robots = Robots(lines);
    ASSERT_GE(robots.size(), 4u);
    EXPECT_EQ(robots.front().inUse, placed);
    EXPECT_EQ(robots.front().calls, 0);  // the warm-up
    EXPECT_GT(robots.back().calls, 10);
    EXPECT_GT(robots.back().onPath, 0);
    EXPECT_EQ(robots.back().inUse, placed);
}

TEST_F(RobotsOfflineTest, TheSameSeedRepeatsTheRobotsWorld) {
    const std::vector<std::string> first = Run("11", 450);
    if (!Has(first, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    const std::vector<std::string> again = Run("11", 450);
    const std::vector<std::string> hashes = Matching(first, "CGameWorld::[World hash ");
    ASSERT_GE(hashes.size(), 2u);
    EXPECT_EQ(hashes, Matching(again, "CGameWorld::[World hash "));
    EXPECT_EQ(Matching(first, "CGameWorld::[Robots: "), Matching(again, "CGameWorld::[Robots: "));
}

// The ground-height hooks installed at start-up: with a robot taken and the
// chase camera swung right under it, the camera still stands just above the
// terrain (not at the fixed floor under a hill), and every waypoint the script
// sets lies on the terrain.
TEST_F(RobotsOfflineTest, TheChaseCameraAndTheWaypointsFollowTheGround) {
    std::ofstream(fs::path(dir) / "input.txt") << kStartOffline
                                               << "200 key_down SPACE\n204 key_up SPACE\n"
                                                  "260 mouse_move 0 -100000\n";
    const std::vector<std::string> lines = Run("5", 600);
    if (!Has(lines, "Starting offline practice...")) GTEST_SKIP() << "no offline start in this build";
    const std::vector<std::string> ground = Matching(lines, "CGameWorld::[Ground: ");
    ASSERT_GE(ground.size(), 4u);
    float above = 0.0f;
    int grounded = 0, ends = 0;
    ASSERT_EQ(std::sscanf(ground.back().c_str(), "CGameWorld::[Ground: camera %f above it, %d of %d path ends on it]",
                          &above, &grounded, &ends),
              3)
        << ground.back();
    EXPECT_GE(above, 0.0f) << "the camera went under the terrain";
    EXPECT_LT(above, 1.0f) << "the camera should sit on the ground clearance, not on a fixed floor";
    EXPECT_GT(ends, 0);
    EXPECT_EQ(grounded, ends);
}

}  // namespace
