#include "contentgen/emblems.h"

#include <cmath>
#include <cstdlib>

namespace content {

namespace {

// Distance of a pixel's centre from (cx, cy), in pixels.
float Distance(int x, int y, float cx, float cy) {
    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Image BuildRingLogo() {
    const uint32_t orange = Argb(255, 240, 130, 20), dark = Argb(255, 40, 40, 48), white = Argb(255, 245, 245, 245);
    Image image(kLogoSize, kLogoSize, kMagenta);
    const float c = kLogoSize * 0.5f;
    for (int y = 0; y < kLogoSize; ++y)
        for (int x = 0; x < kLogoSize; ++x) {
            const float d = Distance(x, y, c, c);
            if (d < 200.0f) image.At(x, y) = dark;
            if (d >= 200.0f && d < 240.0f) image.At(x, y) = orange;
            // Three bars of falling length through the dark disc.
            for (int bar = 0; bar < 3; ++bar) {
                const int top = 186 + bar * 52, half = 150 - bar * 30;
                if (d < 200.0f && y >= top && y < top + 28 && std::abs(x - kLogoSize / 2) < half)
                    image.At(x, y) = white;
            }
        }
    return image;
}

Image BuildDiamondLogo() {
    const uint32_t blue = Argb(255, 30, 70, 170), light = Argb(255, 110, 170, 240), white = Argb(255, 250, 250, 250);
    Image image(kLogoSize, kLogoSize, kMagenta);
    const int c = kLogoSize / 2;
    for (int y = 0; y < kLogoSize; ++y)
        for (int x = 0; x < kLogoSize; ++x) {
            const int d = std::abs(x - c) + std::abs(y - c);  // diamonds are squares of this distance
            if (d < 240) image.At(x, y) = blue;
            if (d < 150) image.At(x, y) = light;
            if (d < 240 && y >= c - 24 && y < c + 24) image.At(x, y) = white;
        }
    return image;
}

Image BuildDollarSymbol() {
    const uint32_t green = Argb(255, 40, 170, 60), clear = Argb(0, 0, 0, 0);
    const int s = kGangSymbolSize;
    Image image(s, s, clear);
    // The S is two open rings, the upper one open at its lower right, the
    // lower one at its upper left, with a bar through both.
    const float cx = s * 0.5f, upper = s * 0.34f, lower = s * 0.66f, radius = s * 0.17f, stroke = s * 0.06f;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const bool onUpper = std::fabs(Distance(x, y, cx, upper) - radius) < stroke &&
                                 !(fx > cx && fy > upper && fy < upper + radius * 0.9f);
            const bool onLower = std::fabs(Distance(x, y, cx, lower) - radius) < stroke &&
                                 !(fx < cx && fy < lower && fy > lower - radius * 0.9f);
            const bool onBar = std::fabs(fx - cx) < stroke * 0.6f && fy > s * 0.08f && fy < s * 0.92f;
            if (onUpper || onLower || onBar) image.At(x, y) = green;
        }
    return image;
}

}  // namespace content
