// Shared helpers for runs of the real executable that check its screenshots:
// a run folder beside the built game folder, the log's lines, the screenshots
// the log names, a BMP reader and region counts and means.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shots {

namespace fs = std::filesystem;

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
inline int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// Blue well above red: title bars, buttons and the HUD's frames.
inline bool Bluish(uint32_t c) { return Blue(c) > Red(c) + 30 && Blue(c) > 80; }
// Every channel at most `limit`.
inline bool DarkerThan(uint32_t c, int limit) { return Red(c) < limit && Green(c) < limit && Blue(c) < limit; }
// Every channel above `limit`.
inline bool BrighterThan(uint32_t c, int limit) { return Red(c) > limit && Green(c) > limit && Blue(c) > limit; }

// An uncompressed 24- or 32-bit BMP, bottom-up or top-down, as the game writes them.
inline bool ReadScreenshot(const fs::path& path, Screenshot* out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const size_t offset = u32(10);
    const int width = int(int32_t(u32(18))), height = int(int32_t(u32(22)));
    const int bytes = (int(uint8_t(b[28])) | int(uint8_t(b[29])) << 8) / 8;
    if (width <= 0 || height == 0 || (bytes != 3 && bytes != 4)) return false;
    const int rows = height < 0 ? -height : height;
    const size_t pitch = (size_t(width) * size_t(bytes) + 3) / 4 * 4;
    if (b.size() < offset + pitch * size_t(rows)) return false;
    out->width = width;
    out->height = rows;
    out->pixels.assign(size_t(width) * size_t(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const size_t source = offset + pitch * size_t(height > 0 ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const size_t at = source + size_t(x) * size_t(bytes);
            out->pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at]));
        }
    }
    return true;
}

// Pixels of [x0, x1) x [y0, y1) for which `test` holds.
template <typename Test>
int CountPixels(const Screenshot& s, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(s.At(x, y)) ? 1 : 0;
    return n;
}

// Mean red, green and blue of [x0, x1) x [y0, y1).
inline std::vector<double> MeanColour(const Screenshot& s, int x0, int y0, int x1, int y1) {
    std::vector<double> m(3, 0.0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = s.At(x, y);
            m[0] += Red(c);
            m[1] += Green(c);
            m[2] += Blue(c);
        }
    for (double& v : m) v /= double(x1 - x0) * double(y1 - y0);
    return m;
}

// Fills `dir` for a run: a copy of Config.cfg, empty LogFiles and screenshots
// folders, and links to everything else in the built game folder's data.
inline void PrepareRunFolder(const fs::path& dir) {
    const fs::path game = BX_GAME_DIR;
    fs::copy_file(game / "Config.cfg", dir / "Config.cfg");
    for (const char* folder : {"LogFiles", "screenshots"}) fs::create_directories(dir / "data" / folder);
    for (const auto& entry : fs::directory_iterator(game / "data")) {
        const std::string name = entry.path().filename().string();
        if (name != "LogFiles" && name != "screenshots") fs::create_symlink(entry.path(), dir / "data" / name);
    }
}

// The lines of every log file in the run folder, without their time stamps.
inline std::vector<std::string> ReadLogLines(const fs::path& dir) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(dir / "data" / "LogFiles")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t bar = line.find("| ");
            lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
        }
    }
    return lines;
}

// The screenshots in the order the log names them.
inline std::vector<fs::path> ScreenshotsInLog(const fs::path& dir, const std::vector<std::string>& lines) {
    std::vector<fs::path> found;
    const std::string marker = "Writing Screenshot 'data\\screenshots\\";
    for (const std::string& line : lines) {
        const size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const size_t end = line.find('\'', at + marker.size());
        if (end == std::string::npos) continue;
        found.push_back(dir / "data" / "screenshots" / line.substr(at + marker.size(), end - at - marker.size()));
    }
    return found;
}

// "Practice Offline", "Start Offline Practice", a robot taken and one F5
// screenshot once the fade from black is over, offscreen in the prepared run
// folder `dir`; `settings` adds BX_ variables (a seed, a console script). False
// when the run fails or does not leave exactly one readable screenshot.
inline bool MatchScreenshot(const fs::path& dir, const std::string& settings, Screenshot* out) {
    std::ofstream(dir / "input.txt") << "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
                                        "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n"
                                        "230 key_down SPACE\n234 key_up SPACE\n"
                                        "300 key_down F5\n301 key_up F5\n";
    const fs::path game = BX_GAME_DIR;
    const std::string command = "cd '" + dir.string() +
                                "' && env BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed " +
                                settings + " BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=305 '" + game.string() +
                                "/BrontaxOnline' play > output.txt 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir / "data" / "screenshots")) shots.push_back(entry.path());
    return shots.size() == 1 && ReadScreenshot(shots[0], out) && out->width >= 320 && out->height >= 240;
}

}  // namespace shots
