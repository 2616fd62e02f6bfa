// Image files: 32-bit TGA, uncompressed or run-length encoded, 24-bit and
// 8-bit paletted BMP, JPEG, and an uncompressed A8R8G8B8 DDS cube map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contentgen/image.h"

namespace content {

// 32 bits per pixel with 8 alpha bits, rows stored bottom row first.
std::vector<uint8_t> BuildTga(const Image& image);
// The same, run-length encoded: flat pictures shrink to a few hundred bytes.
std::vector<uint8_t> BuildRleTga(const Image& image);
// 24 bits per pixel, bottom-up rows padded to four bytes; alpha is dropped.
std::vector<uint8_t> BuildBmp(const Image& image);
// 8 bits per pixel with a palette of the image's own colours: a third of the
// size of BuildBmp for flat-coloured pictures. False when the image has more
// than 256 colours (alpha is dropped before counting).
bool BuildIndexedBmp(const Image& image, std::vector<uint8_t>& out);
// A baseline JPEG of the colours (alpha dropped) at quality 90; empty when the
// image library cannot encode it.
std::vector<uint8_t> BuildJpeg(const Image& image);
// Six square faces of the same size, in the order +x, -x, +y, -y, +z, -z.
std::vector<uint8_t> BuildDdsCube(const Image faces[6]);

constexpr size_t kTgaHeaderSize = 18;
constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kDdsHeaderSize = 128;

bool SaveTga(const std::string& path, const Image& image, std::string* error = nullptr);
bool SaveBmp(const std::string& path, const Image& image, std::string* error = nullptr);

}  // namespace content
