#include "ui/notifications.h"

#include <cstdlib>
#include <cstring>

#include "engine/console.h"

namespace {

constexpr float CENTER_FADE_STEP = 0.025f;
constexpr float NOTIFICATION_RISE_STEP = 2.0f;
constexpr float NOTIFICATION_FADE_STEP = 0.01f;

void CopyText(char* out, size_t size, const char* text) {
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}

}  // namespace

void AddNotification(NotificationTables* tables, const char* text, const float position[3], const float colour[4]) {
    for (GuiNotification& n : tables->notifications) {
        if (n.used) continue;
        n.rise = 0.0f;
        std::memcpy(n.position, position, sizeof(n.position));
        std::memcpy(n.colour, colour, sizeof(n.colour));
        CopyText(n.text, sizeof(n.text), text);
        n.used = 1;
        return;
    }
}

void UpdateNotifications(NotificationTables* tables, double frameFactor) {
    tables->centerFade -= CENTER_FADE_STEP;
    if (tables->centerFade <= 0.0f) tables->centerFade = 0.0f;
    for (GuiNotification& n : tables->notifications) {
        if (!n.used) continue;
        n.rise -= NOTIFICATION_RISE_STEP * static_cast<float>(frameFactor);
        n.colour[3] -= NOTIFICATION_FADE_STEP;
        if (n.colour[3] <= 0.0f) n.used = 0;
    }
}

void ResetNotifications(NotificationTables* tables) {
    for (GuiNotification& n : tables->notifications) {
        n.used = 0;
        n.position[0] = n.position[1] = n.position[2] = 0.0f;
        n.rise = 0.0f;
        CopyText(n.text, sizeof(n.text), "None");
        for (float& c : n.colour) c = 1.0f;
    }
}

void SetCenterMessage(NotificationTables* tables, const char* text, const float colour[4]) {
    CopyText(tables->centerText, sizeof(tables->centerText), text);
    std::memcpy(tables->centerColour, colour, sizeof(tables->centerColour));
    tables->centerFade = 1.0f;
}

int CompareGameMessages(const void* a, const void* b) {
    const GameMessage* x = static_cast<const GameMessage*>(a);
    const GameMessage* y = static_cast<const GameMessage*>(b);
    if (x->used == 1 && y->used == 0) return -1;
    if (x->used == 0 && y->used == 1) return 1;
    if (x->used == 1 && y->used == 1) {
        if (x->time < y->time) return -1;
        if (x->time > y->time) return 1;
    }
    return 0;
}

int AddGameMessage(NotificationTables* tables, const GameMessageContext& context, const char* text, uint8_t style,
                   const float position[3]) {
    if (!context.accepting || !text) return 0;
    if (std::strlen(text) >= GAME_MESSAGE_TEXT_LENGTH) {
        if (context.console) ConsolePrint(context.console, "Message buffer too small!  Rejecting message.");
        return 0;
    }
    if (tables->gameMessageCount >= GAME_MESSAGE_COUNT) {
        tables->gameMessages[0].used = 0;
        tables->gameMessages[0].time = 0.0;
        tables->gameMessageCount = GAME_MESSAGE_COUNT - 1;
    }
    std::qsort(tables->gameMessages, GAME_MESSAGE_COUNT, sizeof(GameMessage), CompareGameMessages);
    GameMessage& m = tables->gameMessages[tables->gameMessageCount];
    m.used = 1;
    m.style = style;
    CopyText(m.text, sizeof(m.text), text);
    m.read = 0;
    m.time = context.now;
    m.minute = context.minute;
    m.hour = context.hour;
    std::memcpy(m.position, position, sizeof(m.position));
    m.alpha = GAME_MESSAGE_ALPHA;
    ++tables->gameMessageCount;
    if (context.console) {
        ConsolePrint(context.console, "Received Message @ %d:%d - '%s'", context.hour, context.minute, text);
    }
    return 1;
}

void RemoveGameMessage(NotificationTables* tables, int32_t slot) {
    if (slot < 0 || slot >= GAME_MESSAGE_COUNT || !tables->gameMessages[slot].used) return;
    tables->gameMessages[slot].used = 0;
    tables->gameMessages[slot].time = 0.0;
    if (tables->gameMessageCount > 0) --tables->gameMessageCount;
    std::qsort(tables->gameMessages, GAME_MESSAGE_COUNT, sizeof(GameMessage), CompareGameMessages);
}
