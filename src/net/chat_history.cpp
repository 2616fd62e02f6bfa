/*
 * Keeps the chat lines in a fixed array with the newest at index 0, so adding one shifts the
 * others and no count is kept.
 */
#include "net/chat_history.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "ui/chat_box.h"

void ClearChatHistory() {
    for (ChatLine& line : ChatHistory) {
        std::memset(line.text, 0, sizeof(line.text));
        for (float& c : line.colour) c = 1.0f;
        line.sender = CHAT_SENDER_SYSTEM;
    }
}

void AddChatLine(const char* text, int32_t sender, float red, float green, float blue, float alpha) {
    if (!text) text = "";
    ConsolePrint(&g_engineCore.m_console, "(CHAT) %s", text);
    // Source and target overlap, which memmove allows and memcpy does not; leaving out the last
    // line is what drops it.
    std::memmove(&ChatHistory[1], &ChatHistory[0], sizeof(ChatLine) * (CHAT_HISTORY_LINES - 1));
    ChatLine& line = ChatHistory[0];
    std::memset(line.text, 0, sizeof(line.text));
    std::snprintf(line.text, sizeof(line.text), "%s", text);
    line.colour[0] = red;
    line.colour[1] = green;
    line.colour[2] = blue;
    line.colour[3] = alpha;
    line.sender = sender;
}
