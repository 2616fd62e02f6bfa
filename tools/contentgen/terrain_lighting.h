// The ambient-occlusion map of a generated height grid, computed the way the
// game's "calc_lightmaps" computes it (the share of the hemisphere directions
// that reach the open sky from each texel, then a five-point blur), at a smaller
// size, so a generated map ships a real occlusion map instead of none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contentgen/image.h"

namespace content {

// The hemisphere directions as "data\heightmaps\HemispherePoints19.txt" lists
// them: a count, then x y z per line (not of unit length).
std::vector<std::array<float, 3>> ParseHemispherePoints(const std::string& text);

// A size x size grey map over the world square -2052 .. 2044: texel (row r,
// column c) at x = r * 4096 / size - 2052, z likewise from c; 255 x the share of
// open directions. `heights` is the 513 x 513 grid (row = x) of world heights.
Image AmbientOcclusionMap(const std::vector<uint8_t>& heights, const std::vector<std::array<float, 3>>& directions,
                          int size);

}  // namespace content
