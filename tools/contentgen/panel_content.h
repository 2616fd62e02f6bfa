// The content of the gang and game windows: the panel pictures (city map,
// window-list icons, map-picker point and backgrounds, the two game-over
// pictures), the car dealership's preview model with its textures, and the
// weapon meshes and colour maps of the weapon table.
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

// Relative to data/.
constexpr const char* kDealershipModelFile = "models/cardealership.ms3d";
constexpr int kDealershipStands = 14;
constexpr int kDealershipJoints = 37;  // root, 8 markers, 14 looked-at points, 14 cameras

void AddPanelContent(std::vector<GeneratedFile>& files);

}  // namespace content
