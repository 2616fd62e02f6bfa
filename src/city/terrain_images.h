// The terrain tools' pictures: 32-bit TGA from an array of ARGB pixels, row 0 at
// the top, written under a temporary name and renamed into place so a failed
// write never replaces a good file; BMP pictures go through gfx::WriteBmp.
#pragma once

#include <cstdint>

bool SaveTerrainTga(const char* path, const uint32_t* argb, int width, int height);

// Opaque grey with the value in red, green and blue.
inline uint32_t OpaqueGrey(uint8_t value) {
    return 0xFF000000u | (uint32_t(value) << 16) | (uint32_t(value) << 8) | value;
}
