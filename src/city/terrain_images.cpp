/*
 * Builds a whole picture file in memory, an 18-byte header and then four bytes for each pixel, and
 * hands it over in a single write. A null array or a side outside 1 to 8192 is turned down before
 * any file is touched, and a write that fails is logged and returned as false.
 */
#include "city/terrain_images.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/os/paths.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Pixels as stored on disk: blue, green, red, alpha.
void PutPixel(std::vector<uint8_t>& out, uint32_t argb) {
    // The low half goes first and Put16 writes its low byte first, so 0xAARRGGBB comes out as BB,
    // GG, RR, AA.
    Put16(out, argb & 0xFFFF);
    Put16(out, argb >> 16);
}

bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
    if (os::WriteWholeFile(path, bytes.data(), bytes.size())) return true;
    WriteLog("CGameEngine::[Unable to write picture '%s']", path);
    return false;
}

bool ValidSize(int width, int height) { return width > 0 && height > 0 && width <= 8192 && height <= 8192; }

}  // namespace

bool SaveTerrainTga(const char* path, const uint32_t* argb, int width, int height) {
    if (!argb || !ValidSize(width, height)) return false;
    std::vector<uint8_t> out;
    out.reserve(18 + size_t(width) * height * 4);
    const uint8_t header[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // uncompressed true colour
    out.insert(out.end(), header, header + 12);
    Put16(out, uint32_t(width));
    Put16(out, uint32_t(height));
    out.push_back(32);
    out.push_back(0x28);  // 8 alpha bits, first row at the top
    for (size_t k = 0; k < size_t(width) * height; ++k) PutPixel(out, argb[k]);
    return WriteWhole(path, out);
}
