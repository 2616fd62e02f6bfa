// The HUD in the real executable after the offline start: Tab held shows the
// scoreboard (logged, and on an offscreen screenshot its frame and divider),
// the driven robot's panels over the scene, and the spectator camera entered
// from the in-game menu with Space switching its mode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first

    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The game's screenshots: uncompressed 24- or 32-bit BMP files.
bool ReadShot(const fs::path& path, Shot* out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string b = text.str();
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const size_t offset = Le32(b, 10);
    const int width = int(Le32(b, 18)), height = int(int32_t(Le32(b, 22)));
    const int bytes = (int(uint8_t(b[28])) | int(uint8_t(b[29])) << 8) / 8;
    const int rows = height < 0 ? -height : height;
    const size_t pitch = (size_t(width) * size_t(bytes) + 3) / 4 * 4;
    if (width <= 0 || rows == 0 || (bytes != 3 && bytes != 4) || b.size() < offset + pitch * size_t(rows)) return false;
    out->width = width;
    out->height = rows;
    out->rgb.assign(size_t(width) * size_t(rows), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = offset + size_t(height > 0 ? rows - 1 - y : y) * pitch + size_t(x) * size_t(bytes);
            out->rgb[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at]));
        }
    return true;
}

// Light grey to white: the frame lines of the scoreboard.
bool Bright(uint32_t c) { return (c >> 16 & 0xFF) > 120 && (c >> 8 & 0xFF) > 120 && (c & 0xFF) > 120; }
// White as the scoreboard's lines are, unlike the lit sky that shows behind the HUD.
bool White(uint32_t c) { return (c >> 16 & 0xFF) > 230 && (c >> 8 & 0xFF) > 230 && (c & 0xFF) > 230; }
bool Lit(uint32_t c) { return (c >> 16 & 0xFF) > 40 || (c >> 8 & 0xFF) > 40 || (c & 0xFF) > 40; }
bool Bluish(uint32_t c) { return (c & 0xFF) > (c >> 16 & 0xFF) + 30 && (c & 0xFF) > 80; }

template <typename Test>
int Count(const Shot& s, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(s.At(x, y)) ? 1 : 0;
    return n;
}

class HudRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_hud_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        for (const char* folder : {"LogFiles", "screenshots"}) fs::create_directories(fs::path(dir) / "data" / folder);
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            const std::string name = entry.path().filename().string();
            if (name != "LogFiles" && name != "screenshots")
                fs::create_symlink(entry.path(), fs::path(dir) / "data" / name);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the game with the input script; the log's lines without their time stamps.
    std::vector<std::string> Run(const std::string& display, const std::string& input, int frames) {
        std::ofstream(fs::path(dir) / "input.txt") << input;
        const std::string command = "cd '" + dir + "' && env BX_DISPLAY=" + display +
                                    " BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed BX_SEED=3 "
                                    "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                                    std::to_string(frames) + " '" + std::string(BX_GAME_DIR) +
                                    "/BrontaxOnline' play > output.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::vector<std::string> lines;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const size_t bar = line.find("| ");
                lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            }
        }
        return lines;
    }

    std::vector<fs::path> Shots(const std::vector<std::string>& lines) {
        std::vector<fs::path> shots;
        const std::string marker = "Writing Screenshot 'data\\screenshots\\";
        for (const std::string& line : lines) {
            const size_t at = line.find(marker);
            if (at == std::string::npos) continue;
            const size_t end = line.find('\'', at + marker.size());
            shots.push_back(fs::path(dir) / "data" / "screenshots" /
                            line.substr(at + marker.size(), end - at - marker.size()));
        }
        return shots;
    }

    static size_t IndexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return lines.size();
    }

    std::string dir;
};

// On 800 x 600: "Practice Offline" at (400, 270), "Start Offline Practice" at
// (400, 445); Space takes a robot on the robot-choice screen; Escape opens
// "Menu" (270 x 140 at (265, 230)) whose "Spectate" button sits at (465, 270).
const char kStartAndTakeARobot[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
    "200 key_down SPACE\n204 key_up SPACE\n";

}  // namespace

TEST_F(HudRunTest, TabShowsTheScoreboardAndSpaceSwitchesTheSpectatorCamera) {
    const std::string input = std::string(kStartAndTakeARobot) +
                              "220 key_down TAB\n230 key_up TAB\n"
                              "250 key_down ESCAPE\n252 key_up ESCAPE\n"
                              "270 mouse_pos 465 270\n272 button_down 0\n274 button_up 0\n"
                              "300 key_down SPACE\n302 key_up SPACE\n"
                              "340 key_down SPACE\n342 key_up SPACE\n";
    const std::vector<std::string> lines = Run("headless", input, 360);
    const size_t started = IndexOf(lines, "Finished starting offline practice...");
    ASSERT_LT(started, lines.size());
    const size_t shown = IndexOf(lines, "CGUI::[Scoreboard shown]", started);
    const size_t hidden = IndexOf(lines, "CGUI::[Scoreboard hidden]", shown);
    EXPECT_LT(shown, lines.size());
    EXPECT_LT(hidden, lines.size());
    // Space in spectator mode follows the first robot in use, or says that there is none.
    const size_t follow = IndexOf(lines, "CGameEngine::[Spectator camera: following robot ", hidden);
    const size_t none = IndexOf(lines, "ERROR: Unable to find valid target to spectate!", hidden);
    ASSERT_TRUE(follow < lines.size() || none < lines.size());
    if (follow < lines.size()) {
        EXPECT_LT(IndexOf(lines, "CGameEngine::[Spectator camera: free look]", follow), lines.size());
    }
}

TEST_F(HudRunTest, OffscreenShotsShowTheRobotPanelsAndTheScoreboard) {
    const std::string input = std::string(kStartAndTakeARobot) +
                              "240 key_down F5\n241 key_up F5\n"
                              "250 key_down TAB\n"
                              "260 key_down F5\n261 key_up F5\n"
                              "262 key_up TAB\n";
    const std::vector<std::string> lines = Run("offscreen", input, 270);
    const std::vector<fs::path> shots = Shots(lines);
    ASSERT_EQ(shots.size(), 2u);
    Shot hud, scores;
    ASSERT_TRUE(ReadShot(shots[0], &hud));
    ASSERT_TRUE(ReadShot(shots[1], &scores));
    ASSERT_EQ(hud.width, 800);
    ASSERT_EQ(hud.height, 600);

    // The base shields' frame at the top centre, blue; the minimap's frame at the
    // top left is drawn (its colour follows the battle's tint).
    EXPECT_GT(Count(hud, 272, 0, 336, 3, Bluish), 100);
    EXPECT_GT(Count(hud, 10, 10, 150, 17, Lit), 300);
    // No scoreboard: its divider column holds no white line.
    EXPECT_LT(Count(hud, 400, 80, 401, 540, White), 50);

    // The scoreboard: panel at (50, 42), 700 x 516: the white divider at x 400
    // and the white frame at the top and bottom.
    EXPECT_GT(Count(scores, 400, 80, 401, 540, Bright), 400);
    EXPECT_GT(Count(scores, 60, 42, 740, 43, Bright), 600);
    EXPECT_GT(Count(scores, 60, 558, 740, 559, Bright), 600);
    // Cyan team-0 texts in the left half, below the column titles.
    EXPECT_GT(Count(scores, 55, 77, 395, 200,
                    [](uint32_t c) { return (c >> 16 & 0xFF) > 90 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; }),
              20);
}
