// The chat box: the newest lines of the chat history stacked upward from a base
// line, word-wrapped to the box's width, then the line being typed or the help
// lines. The lobby form is a small clipped box (the lobby window and the
// spectator overlay while connected); the global form is the lobby bar's large
// chat, drawn in a sprite call and a text call.
#pragma once

#include <cstdint>

class CGUI;
class CTextureFont;

constexpr int CHAT_HISTORY_LINES = 64;
constexpr int CHAT_LINE_LENGTH = 192;
constexpr int32_t CHAT_SENDER_SYSTEM = -99;
constexpr int32_t CHAT_SENDER_PLAYER = -1;

struct ChatLine {
    char text[CHAT_LINE_LENGTH];
    float colour[4];  // red, green, blue, alpha
    int32_t sender;   // CHAT_SENDER_SYSTEM or CHAT_SENDER_PLAYER
};

// Line 0 is the newest; the client's chat fills it.
extern ChatLine ChatHistory[CHAT_HISTORY_LINES];

// The two forms' layouts.
struct ChatBoxForm {
    float widthLimit;  // pixels a wrapped line stays under
    int32_t lines;     // lines laid out beyond the first
};
ChatBoxForm ChatForm(uint8_t global);

// Word-wraps one chat line into out (at least 2 x CHAT_LINE_LENGTH bytes): a
// line reaching the limit breaks at its last blank, or, with none, before the
// character that reached it. widthOf measures a piece of text in pixels.
void WrapChatLine(const char* text, float limit, int32_t (*widthOf)(const char* text, void* context), void* context,
                  char* out, int outSize);

// The colour a chat line is drawn in: each channel x 253 as a byte, back to
// 0..1, alpha 200/255; a channel of 0.01 or less is raised to 0.35.
void ChatLineColour(const float colour[4], float out[4]);

// Draws the chat box at (x, y); sprite 1 is the global form's picture call.
void DrawChatBox(CGUI* gui, uint8_t global, uint8_t sprite, float x, float y);
