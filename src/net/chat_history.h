// The chat history's lines (the chat box draws them): server chat,
// notifications, the server's welcome and the player's own lines.
#pragma once

#include <cstdint>

// Empties every line: no text, white, sender none.
void ClearChatHistory();
// Console "(CHAT) %s"; the lines move up by one (the oldest is dropped) and
// line 0 takes the text (cut to 191 characters), sender and colour.
void AddChatLine(const char* text, int32_t sender, float red, float green, float blue, float alpha);
