/*
 * Computes the sky's colours over one day, one column per moment. SunHeightAtColumn turns a column
 * into the sun's height, from which Daylight gives the blend between night and day colours and
 * Twilight the strength of an orange glow laid over it. TableImage repeats one colour down a
 * column; the sky image instead blends from top to horizon itself.
 */
#include "contentgen/sky_colours.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
constexpr float kTwoPi = 6.2831853f;

// Weight of the dawn and dusk glow: strongest when the sun is at the horizon.
float Twilight(float sunHeight) { return std::max(0.0f, 1.0f - std::fabs(sunHeight) * 4.0f); }
// 0 up to a sun height of -0.1, 0.3 at the horizon and 1 from about 0.23 upwards.
float Daylight(float sunHeight) { return std::clamp(sunHeight * 3.0f + 0.3f, 0.0f, 1.0f); }

// One colour per column, the same in every row.
template <typename ColourAt>
Image TableImage(ColourAt colourAt) {
    Image image(kSkyColourColumns, kColourTableRows);
    for (int x = 0; x < kSkyColourColumns; ++x) {
        uint32_t c = colourAt(SunHeightAtColumn(x));
        for (int y = 0; y < kColourTableRows; ++y) image.At(x, y) = c;
    }
    return image;
}
}  // namespace

float SunHeightAtColumn(int column) {
    // Dividing by 255 makes the last column 06:00 again, so the day joins up with its start. Noon,
    // at 0.25, falls between columns 63 and 64.
    float dayFraction = static_cast<float>(column) / (kSkyColourColumns - 1);  // 0 = 06:00
    return std::sin(dayFraction * kTwoPi);
}

Image BuildSkyImage() {
    Image image(kSkyColourColumns, kSkyRows);
    const uint32_t dayTop = Argb(255, 40, 90, 200), dayHorizon = Argb(255, 160, 195, 235);
    const uint32_t nightTop = Argb(255, 3, 5, 15), nightHorizon = Argb(255, 15, 20, 40);
    const uint32_t glow = Argb(255, 250, 130, 60);
    for (int x = 0; x < kSkyColourColumns; ++x) {
        float sun = SunHeightAtColumn(x);
        float day = Daylight(sun), dusk = Twilight(sun);
        for (int y = 0; y < kSkyRows; ++y) {
            float down = static_cast<float>(y) / (kSkyRows - 1);  // 0 at the top, 1 at the horizon
            uint32_t top = Mix(nightTop, dayTop, day), horizon = Mix(nightHorizon, dayHorizon, day);
            uint32_t c = Mix(top, horizon, down);
            // The square keeps the glow low: with the sun at the horizon its share is 0.8 at the
            // bottom row but about 0.2 halfway up.
            image.At(x, y) = Mix(c, glow, dusk * down * down * 0.8f);
        }
    }
    return image;
}

Image BuildCloudColourImage() {
    return TableImage([](float sun) {
        uint32_t c = Mix(Argb(255, 30, 32, 45), Argb(255, 245, 245, 250), Daylight(sun));
        return Mix(c, Argb(255, 250, 170, 120), Twilight(sun) * 0.6f);
    });
}

Image BuildAmbientColourImage() {
    return TableImage([](float sun) { return Mix(Argb(255, 30, 30, 50), Argb(255, 150, 150, 145), Daylight(sun)); });
}

Image BuildFogColourImage() {
    return TableImage([](float sun) {
        uint32_t c = Mix(Argb(255, 10, 12, 22), Argb(255, 170, 190, 210), Daylight(sun));
        return Mix(c, Argb(255, 200, 140, 110), Twilight(sun) * 0.5f);
    });
}

Image BuildSunColourImage() {
    return TableImage([](float sun) {
        // Black at night, yet at sun height -0.1 Twilight is still 0.6, so the glow's share is
        // 0.42. It fades out at -0.25.
        uint32_t c = Mix(Argb(255, 0, 0, 0), Argb(255, 255, 245, 220), Daylight(sun));
        return Mix(c, Argb(255, 255, 140, 60), Twilight(sun) * 0.7f);
    });
}

}  // namespace content
