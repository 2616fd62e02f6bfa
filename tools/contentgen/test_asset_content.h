// The test-asset viewer's content in "KV_TestAssets/": six small MilkShape
// models (a ground, a sky dome, two cars, two figures) and each material's
// colour, specular and normal textures ("<name>_c.tga", "_s.tga", "_n.tga").
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

void AddTestAssetContent(std::vector<GeneratedFile>& files);

}  // namespace content
