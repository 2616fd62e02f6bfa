// The terrain's content: the heightmap and road map of map 1 with its map
// script, the hemisphere directions of the occlusion rays, small stand-in
// lightmaps, the occlusion map computed from the heights (maps 1 and 2), the
// ground, road and imposter textures of every theme, the background pictures,
// the environment models and the street props.
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

constexpr int kTerrainGridSize = 513;
constexpr int kTerrainMapIndex = 1;
// The map files offline practice opens first (the map list's first entry + 2).
constexpr int kOfflineMapIndex = 2;
// The map previews: four pictures from "2.jpg" on, 128 pixels square.
constexpr int kMapPreviewCount = 4;
constexpr int kMapPreviewSize = 128;

// Rolling ground around a raised middle: bytes of a 513 x 513 height grid.
std::vector<uint8_t> BuildTerrainHeights();
// A cross of roads through the middle and a ring road: bytes of a 513 x 513 road grid.
std::vector<uint8_t> BuildTerrainRoads();

void AddTerrainContent(std::vector<GeneratedFile>& files);

}  // namespace content
