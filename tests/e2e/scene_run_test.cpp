// The real executable offscreen: an offline practice started from the main menu,
// a robot taken and an F5 screenshot of the match, once with the HUD hidden
// (gv_freelook 1) and once with it shown: the scene is drawn, not one colour,
// with the sky above lit and unlike the ground below, in both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, first row at the top
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A 24- or 32-bit uncompressed BMP.
bool ReadBmp(const fs::path& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const uint32_t offset = u32(10);
    const int w = int32_t(u32(18)), h = int32_t(u32(22));
    const int bytes = (uint8_t(b[28]) | uint8_t(b[29]) << 8) / 8;
    if (w <= 0 || h == 0 || (bytes != 3 && bytes != 4)) return false;
    const size_t row = (size_t(w) * bytes + 3) & ~size_t(3);
    if (b.size() < offset + row * size_t(std::abs(h))) return false;
    out->width = w;
    out->height = std::abs(h);
    out->pixels.resize(size_t(w) * out->height);
    for (int y = 0; y < out->height; ++y) {
        const size_t source = offset + row * size_t(h > 0 ? out->height - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const size_t at = source + size_t(x) * bytes;
            out->pixels[size_t(y) * w + x] =
                uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at]);
        }
    }
    return true;
}

// Mean red, green and blue of rows [y0, y1) across columns [x0, x1).
std::vector<double> MeanOf(const Picture& p, int x0, int y0, int x1, int y1) {
    std::vector<double> m(3, 0.0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = p.At(x, y);
            m[0] += (c >> 16) & 0xFF;
            m[1] += (c >> 8) & 0xFF;
            m[2] += c & 0xFF;
        }
    for (double& v : m) v /= double(x1 - x0) * double(y1 - y0);
    return m;
}

// Plays the match with the console lines given and checks its screenshot.
void CheckMatchScreenshot(const std::string& consoleLines) {
    char pattern[] = "/tmp/bx_scene_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern, game = BX_GAME_DIR;
    fs::copy_file(game / "Config.cfg", dir / "Config.cfg");
    fs::create_directories(dir / "data" / "LogFiles");
    fs::create_directories(dir / "data" / "screenshots");
    for (const auto& entry : fs::directory_iterator(game / "data")) {
        const std::string name = entry.path().filename().string();
        if (name != "LogFiles" && name != "screenshots") fs::create_symlink(entry.path(), dir / "data" / name);
    }
    // "Practice Offline", then "Start Offline Practice", a robot taken, and the
    // screenshot once the fade from black is over.
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                        "300 key_down F5\n301 key_up F5\n";
    std::ofstream(dir / "console.txt") << consoleLines;
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=305 '" +
                                game.string() + "/BrontaxOnline' play > output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir / "data" / "screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    Picture shot;
    ASSERT_TRUE(ReadBmp(shots[0], &shot));
    ASSERT_GE(shot.width, 320);
    ASSERT_GE(shot.height, 240);

    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 200u) << "the picture is not one colour";
    // The sky's band at the top against the ground's band at the bottom, away
    // from the overlays' text at the left edge and the bottom line.
    const std::vector<double> sky = MeanOf(shot, shot.width / 3, shot.height / 20, shot.width, shot.height / 4);
    const std::vector<double> ground =
        MeanOf(shot, shot.width / 3, shot.height * 3 / 4, shot.width, shot.height * 19 / 20);
    double difference = 0.0;
    for (int i = 0; i < 3; ++i) difference += std::fabs(sky[i] - ground[i]);
    EXPECT_GT(difference, 15.0) << "sky " << sky[0] << " " << sky[1] << " " << sky[2] << ", ground " << ground[0] << " "
                                << ground[1] << " " << ground[2];
    EXPECT_GT(sky[0] + sky[1] + sky[2], 60.0) << "the sky is lit";

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

TEST(SceneRun, AScreenshotOfAMatchShowsSkyAndGround) { CheckMatchScreenshot("250 gv_freelook 1\n"); }

// The HUD's surface is laid over the scene by its alpha: the scene shows
// through wherever the HUD draws nothing.
TEST(SceneRun, TheSceneShowsBehindTheHud) { CheckMatchScreenshot(""); }
