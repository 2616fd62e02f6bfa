/*
 * Paints the HUD's marks texel by texel from simple geometry and appends them, encoded as TGA, to
 * the generator's file list. Each painter starts from a fully transparent picture and sets only
 * the texels its shape covers, so these pictures need no magenta key. Shapes are tested at texel
 * centres, which keeps them symmetrical in even-sized pictures.
 */
#include "contentgen/hud_textures.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "contentgen/image_writers.h"

namespace content {

namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Scaling each axis by its radius turns the ellipse into a unit circle. Both radii must be
// non-zero.
bool InEllipse(int x, int y, float cx, float cy, float rx, float ry) {
    const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// A white marker pointing down: a triangle over a square stem.
Image BuildGangsterMarker() {
    Image image(16, 16, kClear);
    // Each row is tested against a limit that shrinks by one per row: row 0 is 16 texels wide, row
    // 8 is 8 and row 15 is 2.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (std::abs(2 * x + 1 - 16) <= 16 - y) image.At(x, y) = kWhite;
    return image;
}

// A ring with a dot: a site nobody owns.
Image BuildNeutralSite() {
    Image image(128, 128, kClear);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool ring = InEllipse(x, y, 64, 64, 56, 56) && !InEllipse(x, y, 64, 64, 44, 44);
            if (ring || InEllipse(x, y, 64, 64, 14, 14)) image.At(x, y) = Argb(255, 220, 220, 220);
        }
    return image;
}

}  // namespace

Image BuildHudAtlas() {
    Image image(256, 512, kClear);
    for (int y = 405; y < 440; ++y)
        for (int x = 35; x < 147; ++x) {
            const bool edge = x < 39 || x >= 143 || y < 409 || y >= 436;
            image.At(x, y) = edge ? kWhite : Argb(96, 255, 255, 255);
        }
    return image;
}

Image BuildSpeechBubble() {
    Image image(256, 256, kClear);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The body spans rows 16 to 175. The tail starts at row 150, well inside it, so no gap
            // shows between them.
            const bool body = InEllipse(x, y, 128, 96, 120, 80);
            // The tail runs from the body's bottom left down towards (40, 250).
            const bool tail = y >= 150 && y < 250 && x >= 40 + (250 - y) / 3 && x < 40 + (250 - y) * 2 / 3 + 20;
            if (body || tail) image.At(x, y) = kWhite;
        }
    return image;
}

Image BuildHudGangSymbol(int n) {
    Image image(128, 128, kClear);
    // Symbols 0 to 4 have 3 to 7 sides. Symbols 5 to 7 start again at 3 and differ by being
    // hollow.
    const int sides = 3 + n % 5;
    const float twist = float(n) * 0.4f;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float dx = float(x) + 0.5f - 64.0f, dy = float(y) + 0.5f - 64.0f;
            const float angle = std::atan2(dy, dx) + twist;
            const float sector = 6.2831853f / float(sides);
            // Adding ten full turns keeps the value positive, since fmod keeps the sign of its
            // argument. The result is the angle from the middle of the nearest side.
            const float local = std::fmod(angle + 62.831853f, sector) - sector / 2.0f;
            // The edge of a regular polygon of the given sides at radius 56.
            const float edge = 56.0f * std::cos(sector / 2.0f) / std::cos(local);
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool hollow = n >= 5 && r < edge * 0.55f;
            if (r <= edge && !hollow) image.At(x, y) = kWhite;
        }
    return image;
}

void AddHudTextures(std::vector<GeneratedFile>& files) {
    files.push_back({"textures/gui/HUD_Atlas.tga", BuildRleTga(BuildHudAtlas())});
    files.push_back({"textures/gui/GangsterMarker.tga", BuildTga(BuildGangsterMarker())});
    files.push_back({"textures/gui/SpeechBubble.tga", BuildRleTga(BuildSpeechBubble())});
    files.push_back({"textures/gui/NeutralSite.tga", BuildRleTga(BuildNeutralSite())});
    for (int n = 0; n < kHudGangSymbolCount; ++n)
        files.push_back({"textures/gui/GangSymbol" + std::to_string(n) + ".tga", BuildRleTga(BuildHudGangSymbol(n))});
}

}  // namespace content
