// The flat-coloured pictures of the menus: the two logos the loading screen
// shows in turn and the player's default gang symbol. Transparent parts of the
// logos are kMagenta (the GUI's colour key); the symbol has an alpha channel.
#pragma once

#include "contentgen/image.h"

namespace content {

constexpr int kLogoSize = 512;  // the loading screen centres a 512 x 512 picture
constexpr int kGangSymbolSize = 64;

// The first logo: an orange ring around a dark disc crossed by three bars.
Image BuildRingLogo();
// The second logo: nested blue diamonds under a white band.
Image BuildDiamondLogo();
// A green dollar sign on a fully transparent ground.
Image BuildDollarSymbol();

}  // namespace content
