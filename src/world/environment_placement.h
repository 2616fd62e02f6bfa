// Placement of the bases, command points, environment buildings, silos and craft
// on the loaded terrain: in full when a map starts, then once more for the heights
// alone after the road map has changed the ground.
#pragma once

#include <cstdint>

constexpr int32_t ENVIRONMENT_PLACE_FULL = 0;
constexpr int32_t ENVIRONMENT_PLACE_HEIGHTS = 1;

// Places every world object (recalcHeightsOnly 0), or keeps their positions and
// takes their heights again from the ground (1).
void PlaceEnvironmentBuildings(int32_t recalcHeightsOnly);
