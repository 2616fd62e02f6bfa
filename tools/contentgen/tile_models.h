// The city's tile models: one square tile (model units -0.5 .. 0.5, which the
// city scales by 8 to a world tile), with the groups the tile table reads.
#pragma once

#include <cstdint>

#include "contentgen/ms3d_model.h"

namespace content {

// Ground, roads, water and docks: group 0 the surface, group 1 a low kerb.
// Buildings: group 0 "visual", 1 "detail" (roof), 2 "collision", 3 "rubble",
// 4 "lights"; `height` is the building's height in model units.
Ms3dModel BuildTileModel(uint8_t category, float height, const char* texture);

}  // namespace content
