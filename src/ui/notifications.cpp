/*
 * Keeps three separate sets of HUD text in tables the caller owns, and works out where and how
 * strongly a floating text is drawn. Notifications are a pool of slots: an add takes a free one,
 * each update ages it, and the slot is freed when its alpha runs out. Game messages instead stay
 * packed and sorted, used entries first and oldest first, so gameMessageCount is also the index of
 * the first free slot. Adding and removing both rely on that order and sort the table to keep it.
 */
#include "ui/notifications.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

namespace {

constexpr float CENTER_FADE_STEP = 0.025f;
constexpr float NOTIFICATION_RISE_STEP = 2.0f;
constexpr float NOTIFICATION_FADE_STEP = 0.01f;

// A null text is stored as an empty one. strncpy writes no terminator when the text fills the
// limit, so the last byte is set by hand; size must be at least 1.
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

// The fades drop by a fixed step per call, while the rise is scaled by frameFactor. At a factor of
// 1, a text that starts with alpha 1 lives 100 calls and climbs 200 pixels; at 2 it still lives
// 100 calls but climbs 400.
void UpdateNotifications(NotificationTables* tables, double frameFactor) {
    tables->centerFade -= CENTER_FADE_STEP;
    // Half a step of slack: 40 steps of 0.025 end the message despite the rounding of the sum.
    if (tables->centerFade <= CENTER_FADE_STEP * 0.5f) tables->centerFade = 0.0f;
    for (GuiNotification& n : tables->notifications) {
        if (!n.used) continue;
        n.rise -= NOTIFICATION_RISE_STEP * static_cast<float>(frameFactor);
        n.colour[3] -= NOTIFICATION_FADE_STEP;
        // Half a step of slack so that 100 steps of 0.01 end a life that began at
        // 1 despite the rounding of the sum.
        if (n.colour[3] <= NOTIFICATION_FADE_STEP * 0.5f) n.used = 0;
    }
}

// Clears the floating notifications only; the centre message and the game messages keep their
// contents.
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

// Two free slots, or two used ones with the same time, compare equal, and qsort leaves the order
// of equals open.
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
    // Too long a text is refused, not cut: 1023 characters still fit with the terminator, so the
    // copy below never truncates.
    if (std::strlen(text) >= GAME_MESSAGE_TEXT_LENGTH) {
        if (context.console) ConsolePrint(context.console, "Message buffer too small!  Rejecting message.");
        return 0;
    }
    // Slot 0 is the oldest as long as context.now never runs backwards. Freeing it lets the sort
    // move the gap to the end: the other eleven take slots 0 to 10, and the new message goes into
    // slot 11.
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

// An out-of-range or free slot is ignored. The sort closes the gap, so later messages move down
// one slot and a slot number kept from before may name another message.
void RemoveGameMessage(NotificationTables* tables, int32_t slot) {
    if (slot < 0 || slot >= GAME_MESSAGE_COUNT || !tables->gameMessages[slot].used) return;
    tables->gameMessages[slot].used = 0;
    tables->gameMessages[slot].time = 0.0;
    if (tables->gameMessageCount > 0) --tables->gameMessageCount;
    std::qsort(tables->gameMessages, GAME_MESSAGE_COUNT, sizeof(GameMessage), CompareGameMessages);
}

namespace {

uint32_t ColourByte(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

uint32_t PackColour(const float colour[4]) {
    return ColourByte(colour[3]) << 24 | ColourByte(colour[0]) << 16 | ColourByte(colour[1]) << 8 |
           ColourByte(colour[2]);
}

NotificationLabel LayOutNotification(const GuiNotification& notification, float sx, float sy, int32_t textWidth,
                                     int32_t textHeight, int32_t screenWidth) {
    float drawn[4];
    std::memcpy(drawn, notification.colour, sizeof(drawn));
    const float third = screenWidth / 3.0f;
    // On a screen 900 wide a third is 300, so sx = 600 is 150 off centre, off is 0.5 and the drawn
    // alpha is halved. A width of 0 counts as fully off, which avoids dividing by zero.
    float off = third > 0.0f ? std::fabs(screenWidth / 2.0f - sx) / third : 1.0f;
    drawn[3] *= 1.0f - (off < 1.0f ? off : 1.0f);
    NotificationLabel label{};
    label.x = static_cast<int32_t>(sx) - textWidth / 2;
    label.y = static_cast<int32_t>(sy - textHeight / 2 + notification.rise);
    label.shadowX = label.x + 1;
    label.shadowY = label.y + 1;
    label.colour = PackColour(drawn);
    // Only the halved alpha byte is kept, the colour bits stay 0: an alpha of 255 gives
    // 0x7F000000.
    label.shadowColour = ((label.colour >> 24) / 2) << 24;
    return label;
}
