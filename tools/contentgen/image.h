// A 32-bit ARGB image (alpha in the high byte) and the small procedural
// painters that the generated textures are made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content {

constexpr uint32_t kMagenta = 0xFFFF00FFu;  // the colour key that marks transparent texels

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // row 0 is the top row

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000u) : width(w), height(h), argb(static_cast<size_t>(w) * h, fill) {}
    uint32_t& At(int x, int y) { return argb[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

uint32_t Argb(int a, int r, int g, int b);  // components clamped to 0..255
uint32_t Mix(uint32_t from, uint32_t to, float t);

Image Checker(int size, int cells, uint32_t a, uint32_t b);
// Value noise between two colours, the same for the same seed.
Image Noise(int size, uint32_t dark, uint32_t light, uint32_t seed);
// A bright centre fading to transparent towards the edge.
Image RadialGlow(int size, uint32_t centre, uint32_t edge);
// A horizontal band bright in the middle row, fading up and down (beams, tracers).
Image Beam(int width, int height, uint32_t core, uint32_t edge);
// Paints the pixels outside a centred disc of the given radius (0..1 of half the side) with kMagenta.
void KeyOutsideDisc(Image& image, float radius);

// Box-filtered reduction by 2^steps in each direction, no side below minSide
// (nor below the image's own size when it is already smaller).
Image Downscale(const Image& image, int steps, int minSide);

}  // namespace content
