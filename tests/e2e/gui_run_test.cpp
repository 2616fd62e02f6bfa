// The real executable offscreen, driven by scripted mouse and keys: the main menu
// drawn and clickable, the options window, offline practice started from
// "Practice Offline" and "Start Offline Practice", the robot-choice screen drawn
// and Space taking a robot; screenshots checked by region.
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

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

int R(uint32_t c) { return int(c >> 16 & 0xFF); }
int G(uint32_t c) { return int(c >> 8 & 0xFF); }
int B(uint32_t c) { return int(c & 0xFF); }

uint32_t Read32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// A 24- or 32-bit uncompressed BMP.
bool ReadBmp(const fs::path& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = Read32(bytes, 10);
    const int width = int(Read32(bytes, 18));
    const int height = int(int32_t(Read32(bytes, 22)));
    const int bits = int(uint8_t(bytes[28])) | int(uint8_t(bytes[29])) << 8;
    if (width <= 0 || height == 0 || (bits != 24 && bits != 32)) return false;
    const int rows = height < 0 ? -height : height;
    const size_t pitch = (size_t(width) * size_t(bits / 8) + 3) / 4 * 4;
    if (bytes.size() < offset + pitch * size_t(rows)) return false;
    out->width = width;
    out->height = rows;
    out->pixels.assign(size_t(width) * size_t(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const int fileRow = height > 0 ? rows - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const size_t at = offset + size_t(fileRow) * pitch + size_t(x) * size_t(bits / 8);
            out->pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | uint32_t(uint8_t(bytes[at + 2])) << 16 |
                                                                 uint32_t(uint8_t(bytes[at + 1])) << 8 |
                                                                 uint32_t(uint8_t(bytes[at]));
        }
    }
    return true;
}

// Pixels of a region whose test holds.
template <typename Test>
int Count(const Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(p.At(x, y))) ++n;
    return n;
}

bool Bluish(uint32_t c) { return B(c) > R(c) + 30 && B(c) > 80; }
bool Bright(uint32_t c) { return R(c) > 180 && G(c) > 180 && B(c) > 180; }
bool Dark(uint32_t c) { return R(c) < 40 && G(c) < 40 && B(c) < 40; }

class GuiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("gui"));
        dir = temp.Path();
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        fs::create_directories(fs::path(dir) / "data" / "screenshots");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            const std::string name = entry.path().filename().string();
            if (name == "LogFiles" || name == "screenshots") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / name);
        }
    }
    int Run(const std::string& input, int frames) {
        std::ofstream(fs::path(dir) / "input.txt") << input;
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                              "BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=" +
                              std::to_string(frames) + " '" + std::string(BX_GAME_DIR) +
                              "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                size_t bar = line.find("| ");
                lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            }
        }
        return lines;
    }

    // The screenshots in the order the log names them.
    std::vector<fs::path> Screenshots(const std::vector<std::string>& lines) {
        std::vector<fs::path> shots;
        const std::string marker = "Writing Screenshot 'data\\screenshots\\";
        for (const std::string& line : lines) {
            size_t at = line.find(marker);
            if (at == std::string::npos) continue;
            size_t end = line.find('\'', at + marker.size());
            shots.push_back(fs::path(dir) / "data" / "screenshots" /
                            line.substr(at + marker.size(), end - at - marker.size()));
        }
        return shots;
    }

    TempDir temp;
    std::string dir;
};

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

}  // namespace

// On an 800 x 600 screen the "Main Menu" (230 x 340) sits at (285, 220), its
// "Options" button at (335, 360) and "Practice Offline" at (335, 260); "Options"
// (200 x 270) opens at (300, 165) with its close box at (477, 175); "Map Selection"
// (400 x 350) at (200, 125) with "Start Offline Practice" at (208, 435).
TEST_F(GuiRunTest, MainMenuToOfflinePracticeAndTheRobotChoice) {
    // Entering the main menu and starting the practice fade in from black over
    // about 50 frames; the screenshots wait for that.
    const std::string input =
        "75 key_down F5\n76 key_up F5\n"
        "80 mouse_pos 400 370\n82 button_down 0\n84 button_up 0\n"
        "95 key_down F5\n96 key_up F5\n"
        "100 mouse_pos 482 180\n102 button_down 0\n104 button_up 0\n"
        "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
        "225 key_down F5\n226 key_up F5\n"
        "230 key_down SPACE\n234 key_up SPACE\n";
    ASSERT_EQ(Run(input, 240), 0);
    const std::vector<std::string> lines = LogLines();
    const size_t starting = IndexOf(lines, "Starting offline practice...");
    const size_t finished = IndexOf(lines, "Finished starting offline practice...");
    const size_t taken = IndexOf(lines, "CGUI::[Robot ");
    ASSERT_LT(starting, lines.size());
    ASSERT_LT(finished, lines.size());
    ASSERT_LT(taken, lines.size());
    EXPECT_LT(starting, finished);
    EXPECT_LT(finished, taken);
    EXPECT_TRUE(Has(lines, "----- Starting map #0 'Wasteland', with 8 players, and 500 infantry. -----"));

    const std::vector<fs::path> shots = Screenshots(lines);
    ASSERT_EQ(shots.size(), 3u);
    Picture menu, options, choice;
    ASSERT_TRUE(ReadBmp(shots[0], &menu));
    ASSERT_TRUE(ReadBmp(shots[1], &options));
    ASSERT_TRUE(ReadBmp(shots[2], &choice));
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);

    // Main menu: a blue title bar with white title text, a dark body, the bluish
    // "Practice Offline" button, and nothing drawn left of the window.
    EXPECT_GT(Count(menu, 300, 222, 500, 242, Bluish), 2000);
    EXPECT_GT(Count(menu, 330, 224, 470, 240, Bright), 5);
    EXPECT_GT(Count(menu, 340, 262, 460, 284, Bluish), 1000);
    EXPECT_GT(Count(menu, 292, 250, 330, 550, Dark), 10000);
    EXPECT_EQ(Count(menu, 20, 20, 260, 200, Bluish), 0);

    // Options on top of the main menu: its own title bar and title text.
    EXPECT_GT(Count(options, 305, 167, 470, 187, Bluish), 1500);
    EXPECT_GT(Count(options, 340, 170, 460, 185, Bright), 5);
    EXPECT_GT(Count(options, 315, 200, 485, 215, Bluish), 1000);  // "Video Settings"

    // Robot choice: the picture fills the screen's height, centred: its frame at
    // the left edge, the blue band across the middle; beside it the match shows
    // through the HUD, not a black surface.
    EXPECT_GT(Count(choice, 300, 280, 500, 320, Bluish), 6000);
    EXPECT_GT(Count(choice, 101, 250, 108, 350, [](uint32_t c) { return R(c) > 180 && G(c) > 150 && B(c) < 110; }),
              300);
    EXPECT_LT(Count(choice, 20, 430, 90, 560, Dark), 8000);
}
