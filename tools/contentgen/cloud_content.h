// The eleven volumetric cloud files the terrain build reads
// ("clouds/cloud0.dat" .. "clouds/cloud10.dat"), and the heat haze's
// distortion texture and three masks.
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

constexpr int kCloudFileCount = 11;

// One cloud file: `count` particles in a flattened ball around the centre.
std::vector<uint8_t> BuildCloudFile(int count, float radius, unsigned seed);
void AddCloudContent(std::vector<GeneratedFile>& files);
void AddHeatHazeTextures(std::vector<GeneratedFile>& files);

}  // namespace content
