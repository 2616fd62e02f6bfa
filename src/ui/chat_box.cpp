/*
 * Lays out and draws the chat history and the input line beneath it. DrawChatBox takes the width
 * limit and line count from ChatForm, then wraps, measures and colours each visible line, stacking
 * from the newest at the bottom upwards. The wrapping takes its text measure as a callback, so it
 * does not depend on the GUI fonts. The history and the scroll offset are shared state that is
 * only read here.
 */
#include "ui/chat_box.h"

#include <cstdio>
#include <cstring>

#include "net/client.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_state.h"
#include "ui/unit_labels.h"

ChatLine ChatHistory[CHAT_HISTORY_LINES]{};

namespace {

constexpr int kWrapBuffer = CHAT_LINE_LENGTH * 2;
constexpr int kWrapLastIndex = 189;
constexpr float kLobbyClipWidth = 311.0f;
constexpr float kLobbyClipHeight = 88.0f;
constexpr float kBaseLine = 86.0f;

struct FontMeasure {
    CTextureFont* font;
};

int32_t MeasureWithFont(const char* text, void* context) {
    return GuiTextWidth(static_cast<FontMeasure*>(context)->font, text);
}

uint32_t ChatArgb(const float c[4]) {
    int32_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // Adding 0.5 rounds to the nearest byte, so an alpha of 200/255 comes back as 200.
        const int32_t v = int32_t(c[i] * 255.0f + 0.5f);
        bytes[i] = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    return GuiArgb(bytes[3], bytes[0], bytes[1], bytes[2]);
}

bool InGameMode() { return g_client.m_state == CLIENT_STATE_IN_GAME; }

}  // namespace

ChatBoxForm ChatForm(uint8_t global) { return global ? ChatBoxForm{600.0f, 10} : ChatBoxForm{311.0f, 6}; }

void WrapChatLine(const char* text, float limit, int32_t (*widthOf)(const char* text, void* context), void* context,
                  char* out, int outSize) {
    if (!out || outSize <= 0) return;
    std::snprintf(out, size_t(outSize), "%.*s", CHAT_LINE_LENGTH - 1, text ? text : "");
    int32_t last = 1;       // where the last break went
    int32_t lineStart = 0;  // the first character of the line being filled
    char piece[kWrapBuffer];
    for (int32_t i = 1; i <= kWrapLastIndex; ++i) {
        // Measured anew at each step because an inserted break lengthens the text.
        const int32_t length = int32_t(std::strlen(out));
        if (i >= length) break;
        const int32_t start = lineStart < i ? lineStart : 0;
        std::snprintf(piece, sizeof(piece), "%.*s", i - start, out + start);
        // With 10-pixel characters and a limit of 50, "abc defg" reaches the limit at "abc d"; the
        // blank at index 3 becomes the break, giving "abc" and "defg". "abcdefg" has no blank and
        // is split into "abcd" and "efg".
        if (float(widthOf(piece, context)) < limit) continue;
        int32_t blank = -1;
        // Stops short of the previous break, so a blank is sought within the current line alone.
        for (int32_t p = i - 2; p > last; --p)
            if (out[p] == ' ') {
                blank = p;
                break;
            }
        if (blank > 0) {
            out[blank] = '\n';
            last = blank;
        } else if (length + 1 < outSize) {
            // Moves the tail, terminator included, up by one to make room for the break. At most
            // one character is added per step, so 191 characters and 189 steps stay within the 384
            // bytes the caller provides.
            std::memmove(out + i, out + i - 1, size_t(length - (i - 1)) + 1);
            out[i - 1] = '\n';
            last = i - 1;
        } else {
            break;
        }
        lineStart = last + 1;
    }
}

void ChatLineColour(const float colour[4], float out[4]) {
    for (int i = 0; i < 3; ++i) {
        // Channels must lie in 0..1 for the byte conversion to be defined. Full red (1, 0, 0)
        // becomes 253/255 = 0.992 with green and blue raised to 0.35; bytes 0 to 2 fall under the
        // threshold.
        const float v = float(uint8_t(colour[i] * 253.0f)) / 255.0f;
        out[i] = v <= 0.01f ? 0.35f : v;
    }
    out[3] = 200.0f / 255.0f;
}

void DrawChatBox(CGUI* gui, uint8_t global, uint8_t sprite, float x, float y) {
    gfx::Device* device = GuiDevice();
    const ChatBoxForm form = ChatForm(global);
    CTextureFont* font = gui->m_fonts[global ? GUI_FONT_VERDANA_11_BOLD : GUI_FONT_ARIAL_7];
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    const float lift = !global && InGameMode() ? 5.0f : 0.0f;
    gfx::Viewport saved{};
    if (device) {
        device->GetViewport(&saved);
        if (!global) {
            // Negative origins are moved to 0, as a viewport must lie inside its target.
            const gfx::Viewport clip{int(x < 0 ? 0 : x),
                                     int(y + lift < 0 ? 0 : y + lift),
                                     int(kLobbyClipWidth),
                                     int(kLobbyClipHeight),
                                     0.0f,
                                     1.0f};
            device->SetViewport(clip);
        }
    }
    int32_t cursorX = 0, cursorY = 0;
    GuiCursor(&cursorX, &cursorY);
    FontMeasure measure{font};
    float used = 0.0f;
    for (int32_t line = ChatScrollOffset; line <= ChatScrollOffset + form.lines && line < CHAT_HISTORY_LINES; ++line) {
        if (line < 0) continue;
        char wrapped[kWrapBuffer];
        // Wrapping and measuring also happen in the picture call, so that its pictures land at the
        // same heights as the lines of the text call.
        WrapChatLine(ChatHistory[line].text, form.widthLimit, MeasureWithFont, &measure, wrapped, sizeof(wrapped));
        int32_t w = 0, h = 0;
        GuiTextSize(font, wrapped, &w, &h);
        float colour[4];
        ChatLineColour(ChatHistory[line].colour, colour);
        const float top = y + kBaseLine - (used + float(h) + 2.0f);
        if (!global) {
            // Drawn over itself to make the translucent text nearly opaque.
            for (int32_t k = 0; k < form.lines - 1; ++k)
                GuiDrawText(font, x + 3.0f, top + lift, ChatArgb(colour), wrapped);
        } else if (!sprite) {
            colour[3] = 1.0f;
            for (int32_t k = 0; k < form.lines - 1; ++k) {
                GuiDrawText(font, x + 14.0f, top + 1.0f, 0xFF000000u, wrapped);
                GuiDrawText(font, x + 13.0f, top, ChatArgb(colour), wrapped);
            }
        } else if (ChatHistory[line].sender == CHAT_SENDER_PLAYER) {
            gfx::Texture* picture = unitLabelTextures[LABEL_TEXTURE_GANGSTER].GetFlat();
            GuiDrawSprite(picture, nullptr, 0.15f, 0.15f, x - 10.0f, top, 0xFFFFFFFFu);
            // Hovering over the small picture shows it enlarged, starting 80 pixels above the
            // cursor.
            if (float(cursorX) >= x - 10.0f && float(cursorX) <= x + 10.0f && float(cursorY) >= top &&
                float(cursorY) <= top + 20.0f)
                GuiDrawSprite(picture, nullptr, 0.65f, 0.65f, float(cursorX), float(cursorY - 80), 0xC8FFFFFFu);
        }
        used += float(h) + 2.0f;
    }
    // Restored before the input line, which in the lobby form lies below the clipped area and
    // would be cut off.
    if (device) device->SetViewport(saved);
    char text[GUI_CHAT_LENGTH + 16];
    if (gui->m_chatOpen) {
        if (!global) {
            std::snprintf(text, sizeof(text), gui->m_chatTeam ? "<Speak>: %s" : "<Chat>: %s", gui->m_chatBuffer);
            GuiDrawText(small, x + 2.0f, y + 95.0f, 0xFF000000u, text);
            GuiDrawText(small, x + 1.0f, y + 94.0f, 0xFFFFFFFFu, text);
        } else {
            std::snprintf(text, sizeof(text), "<Say>: %s", gui->m_chatBuffer);
            GuiDrawText(font, x + 10.0f, y + 89.0f, 0xFFFFFFFFu, text);
        }
    } else if (!gui->m_menuActive) {
        GuiDrawText(small, x + 2.0f, y + 95.0f, 0xA0FFFFFFu,
                    "Press 'Y' for Global Chat | Press 'U' to speak through Selected/Controlled Gangs");
        GuiDrawText(small, x + 2.0f, y + 107.0f, 0xA0FFFFFFu, "Press 'Page UP' & 'Page DOWN' to scroll text");
    } else if (global) {
        GuiDrawText(font, x + 10.0f, y + 89.0f, 0xFFFFFFFFu, "Click here to chat.");
    }
}
