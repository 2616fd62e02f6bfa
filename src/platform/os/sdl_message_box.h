// Message boxes shown by SDL over the desktop window.
#pragma once

#include <SDL.h>

namespace os {

// Installs the SDL presenter with the window as the boxes' parent; null removes it.
void InstallSdlMessageBoxes(SDL_Window* parent);

}  // namespace os
