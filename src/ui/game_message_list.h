// The game messages as a column of boxed lines at the left of the screen, beside
// the orders panel: "[hour:minute] text", dimmed once read.
#pragma once

#include <cstddef>
#include <cstdint>

class CGUI;
struct GameMessage;

constexpr float GAME_MESSAGE_LIST_TOP = 125.0f;
constexpr float GAME_MESSAGE_LIST_STEP = 26.0f;

// The message's line: "[%d:0%d] %s" for minutes up to 9, else "[%d:%d] %s".
void GameMessageLabel(const GameMessage& message, char* out, size_t size);
// Pass 0 the boxes (a frame in the message's colour round a black fill), pass 1
// the texts; each used slot k at y = 125 + 26 k, from the orders panel's right
// edge (the screen's left edge while a gangster is steered).
void DrawGameMessageList(CGUI* gui, uint8_t pass);
