// Placement of the environment buildings on the loaded terrain: first by the
// heights alone, then in full once the road map has been read.
#pragma once

#include <cstdint>

constexpr int32_t ENVIRONMENT_PLACE_HEIGHTS = 0;
constexpr int32_t ENVIRONMENT_PLACE_FULL = 1;

// Places the environment buildings (0: their heights only; 1: in full). The
// placement rules belong to the robots' world objects, which this build does not
// have yet: the call logs that it waits and leaves every building unplaced.
void PlaceEnvironmentBuildings(int32_t full);
