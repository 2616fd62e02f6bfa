// The pictures of the HUD's unit marks: the marker atlas, the gangster marker,
// the speech bubble, the neutral-site icon and the gang symbols.
#pragma once

#include <vector>

#include "contentgen/game_content.h"
#include "contentgen/image.h"

namespace content {

constexpr int kHudGangSymbolCount = 8;

// 256 x 512, transparent but for the marker frame at (35, 405) - (147, 440).
Image BuildHudAtlas();
// A white bubble with a tail towards the bottom left on a transparent ground.
Image BuildSpeechBubble();
// Gang symbol n: one of eight simple white shapes on a transparent ground.
Image BuildHudGangSymbol(int n);

// Appends the pictures under textures/gui/.
void AddHudTextures(std::vector<GeneratedFile>& files);

}  // namespace content
