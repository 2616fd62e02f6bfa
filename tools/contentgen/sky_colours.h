// The five time-of-day colour images of the sky: the horizontal axis is the
// time of day (256 columns, column 0 at 06:00, one day across), the vertical
// axis is the row of the game's colour table. The sky image has 256 rows, from
// the top of the dome down to the horizon; the cloud, ambient, fog and sun
// images have 16 rows, all alike (the game reads row 8).
#pragma once

#include "contentgen/image.h"

namespace content {

constexpr int kSkyColourColumns = 256;
constexpr int kSkyRows = 256;
constexpr int kColourTableRows = 16;

// Height of the sun for a column: 1 at noon, 0 at 06:00 and 18:00, -1 at midnight.
float SunHeightAtColumn(int column);

Image BuildSkyImage();
Image BuildCloudColourImage();
Image BuildAmbientColourImage();
Image BuildFogColourImage();
Image BuildSunColourImage();

}  // namespace content
