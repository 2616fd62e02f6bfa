// The real executable offscreen in an offline match: the scene's character,
// billboard, environment-object and grass passes are installed (none is logged
// as not drawn), the robot effect with the instanced techniques compiles, and
// after the console's "resetdevice" the match still draws a full picture.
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
    // Rows lie one after another without padding, so the pixel at x 3, y 2 of an 800-wide picture
    // is entry 1603. Nothing is range-checked: x must stay below width and y below height.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A 24- or 32-bit uncompressed BMP.
bool ReadBmp(const fs::path& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed header
    // offsets read below, up to byte 29, exist.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    // BMP numbers are little-endian. Each char goes through uint8_t first, because a signed char
    // of 0x80 or more would otherwise spread ones over the higher bytes.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const uint32_t offset = u32(10);
    // The height is signed: a positive one means the rows are stored bottom-up, a negative one
    // top-down.
    const int w = int32_t(u32(18)), h = int32_t(u32(22));
    const int bytes = (uint8_t(b[28]) | uint8_t(b[29]) << 8) / 8;
    if (w <= 0 || h == 0 || (bytes != 3 && bytes != 4)) return false;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, rounded up to
    // 16.
    const size_t row = (size_t(w) * bytes + 3) & ~size_t(3);
    // With the whole pixel area known to be present, the loops below need no checks of their own.
    // Until here the output picture is untouched.
    if (b.size() < offset + row * size_t(std::abs(h))) return false;
    out->width = w;
    out->height = std::abs(h);
    out->pixels.resize(size_t(w) * out->height);
    for (int y = 0; y < out->height; ++y) {
        // For a height of 600, picture row 0 is read from stored row 599; for -600 it is stored
        // row 0.
        const size_t source = offset + row * size_t(h > 0 ? out->height - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const size_t at = source + size_t(x) * bytes;
            // The file stores blue, green, red; the fourth byte of a 32-bit pixel is dropped.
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
    // The sums are divided by the pixel count, so the region must not be empty.
    for (double& v : m) v /= double(x1 - x0) * double(y1 - y0);
    return m;
}

// A file that cannot be opened gives no lines rather than an error.
std::vector<std::string> LinesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ScenePassesRun, EveryPassIsInstalledAndAResetKeepsTheMatchDrawn) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/bx_passes_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern, game = BX_GAME_DIR;
    fs::copy_file(game / "Config.cfg", dir / "Config.cfg");
    fs::create_directories(dir / "data" / "LogFiles");
    fs::create_directories(dir / "data" / "screenshots");
    // The game's data is linked, not copied. The two output folders are real and start empty, so
    // the logs and pictures found later come from this run alone.
    for (const auto& entry : fs::directory_iterator(game / "data")) {
        const std::string name = entry.path().filename().string();
        if (name != "LogFiles" && name != "screenshots") fs::create_symlink(entry.path(), dir / "data" / name);
    }
    // Offline practice, a robot taken, the HUD hidden; a screenshot, a device
    // reset from the console, and a second screenshot.
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                        "280 key_down F5\n281 key_up F5\n"
                                        "300 key_down F5\n301 key_up F5\n";
    // The reset at frame 285 falls between the F5 presses at 280 and 300, so one picture is taken
    // on each side of it.
    std::ofstream(dir / "console.txt") << "250 gv_freelook 1\n285 resetdevice\n";
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=303 '" +
                                game.string() + "/BrontaxOnline' play > output.txt 2>&1";
    // std::system returns a wait status, from which the exit code must be unpacked.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> lines = LinesOf(dir / "output.txt");
    for (const auto& entry : fs::directory_iterator(dir / "data" / "LogFiles")) {
        const std::vector<std::string> more = LinesOf(entry.path());
        lines.insert(lines.end(), more.begin(), more.end());
    }
    bool started = false;
    for (const std::string& line : lines) {
        started = started || line.find("Starting offline practice...") != std::string::npos;
        for (const char* pass : {"character", "GPU particle", "tree", "grass"})
            EXPECT_EQ(line.find(std::string("The scene's ") + pass + " pass is skipped"), std::string::npos) << line;
        if (line.find("robots.fx") != std::string::npos) {
            // "rror" matches both "Error" and "error".
            EXPECT_EQ(line.find("rror"), std::string::npos) << line;
        }
    }
    // Without this, a run that logged nothing would pass the checks above, which look only for
    // unwanted lines.
    ASSERT_TRUE(started);

    std::vector<fs::path> shots;
    // Directory order is unspecified, so the pictures are not known as before and after; both must
    // pass the same checks.
    for (const auto& entry : fs::directory_iterator(dir / "data" / "screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 2u);
    for (const fs::path& path : shots) {
        Picture shot;
        ASSERT_TRUE(ReadBmp(path, &shot));
        std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
        EXPECT_GT(colours.size(), 200u) << path << ": the picture is not one colour";
        // In an 800 x 600 picture this is columns 266 to 799 of rows 30 to 149, and the ground
        // below is rows 450 to 569.
        const std::vector<double> sky = MeanOf(shot, shot.width / 3, shot.height / 20, shot.width, shot.height / 4);
        const std::vector<double> ground =
            MeanOf(shot, shot.width / 3, shot.height * 3 / 4, shot.width, shot.height * 19 / 20);
        double difference = 0.0;
        // The differences of the three channels add up: 6, 5 and 5 make 16, just enough.
        for (int i = 0; i < 3; ++i) difference += std::fabs(sky[i] - ground[i]);
        EXPECT_GT(difference, 15.0) << path;
    }

    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing. Links are removed without
    // touching their targets, and a failed ASSERT returns earlier, leaving the folder for
    // inspection.
    fs::remove_all(dir, ignored);
}
