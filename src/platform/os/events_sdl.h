// SDL events into window messages, for the SDL window's pump.
#pragma once

#include <SDL.h>

#include "platform/os/events.h"

namespace os {

// Translates one SDL event that concerns the window windowId (or the whole
// program) into messages on the queue; events of other windows and kinds the
// game has no message for post nothing.
void TranslateSdlEvent(const SDL_Event& event, uint32_t windowId, MessageQueue& queue);

// The event the SDL window pushes after moving the pointer itself, so that
// mouse tracking can tell the jump from real movement: user.windowID is the
// window, data1 and data2 hold the new client x and y as integers.
uint32_t SdlCursorWarpEventType();

}  // namespace os
