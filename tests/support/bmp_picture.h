// A screenshot read back from a 24- or 32-bit uncompressed BMP, and pixel counts
// over its regions for coarse checks of what a run drew.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct BmpPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
inline int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// False for a missing, short or unsupported file.
inline bool ReadBmpPicture(const std::string& path, BmpPicture* out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    auto read32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = read32(10);
    const int width = int(read32(18));
    const int height = int(int32_t(read32(22)));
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

// Pixels of the region [x0, x1) x [y0, y1) whose test holds.
template <typename Test>
int CountPixels(const BmpPicture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(p.At(x, y))) ++n;
    return n;
}

// The number of different colours in the region (coarse: 4 bits a channel).
inline int CountColours(const BmpPicture& p, int x0, int y0, int x1, int y1) {
    std::vector<bool> seen(4096, false);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = p.At(x, y);
            const size_t key = size_t(Red(c) >> 4) << 8 | size_t(Green(c) >> 4) << 4 | size_t(Blue(c) >> 4);
            if (!seen[key]) {
                seen[key] = true;
                ++n;
            }
        }
    return n;
}

// The mean colour of the region as (red, green, blue).
inline void MeanColour(const BmpPicture& p, int x0, int y0, int x1, int y1, double rgb[3]) {
    double sum[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = p.At(x, y);
            sum[0] += Red(c);
            sum[1] += Green(c);
            sum[2] += Blue(c);
        }
    const double n = double(x1 - x0) * double(y1 - y0);
    for (int k = 0; k < 3; ++k) rgb[k] = n > 0 ? sum[k] / n : 0.0;
}
