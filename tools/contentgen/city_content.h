// The ready-made city of the game folder: a small plain town a player can lay
// over a map with "play_city plain_town".
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

constexpr const char* kPlainTownFile = "cities/plain_town.map2";
constexpr int kPlainTownSize = 16;

// "cities/plain_town.map2" in the short form (no heights: the town stands on the
// map's own ground): two crossing roads with streetlights, shops and houses beside
// them, a park, trees and two named command points.
void AddCityContent(std::vector<GeneratedFile>& files);

}  // namespace content
