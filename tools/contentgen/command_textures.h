// The pictures of the gang-command HUD: the orders panel and its lit buttons,
// the building atlas, the recruit button, the radial menu and its button, the
// interaction panel's buttons, the chooser's backdrop, the vehicle dashboard's
// dials, needle and icons, and the order icons.
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

// Appends the pictures under textures/gui/.
void AddCommandTextures(std::vector<GeneratedFile>& files);

}  // namespace content
