// The water surface over the city: one quad per wet tile in the water render group.
#pragma once

#include <cstdint>

class CCity;

constexpr float WATER_SURFACE_HEIGHT = 45.0f;  // world height of the water sheet
constexpr float WATER_UNDER_LEVEL = 46.0f;     // ground below this (plus the map's offset) is under water
constexpr float WATER_ALPHA_MIN = 0.35f;
constexpr float WATER_ALPHA_MAX = 0.98f;
constexpr float WATER_ALPHA_DEPTH = 20.0f;  // depth at which the water is as opaque as it gets

// Empties the water group and adds a tile-sized quad (two triangles) at the
// water height over every tile that is water or a dock, or whose ground lies
// below the under-water level moved by the map's water offset. Deeper water is
// less transparent: alpha is the depth / 20, kept between 0.35 and 0.98. Stops
// quietly when the group is full. Returns the number of quads added.
int32_t AddWaterSurface(CCity* city);

// The alpha of water over ground at height `ground`.
float WaterAlpha(float ground);
