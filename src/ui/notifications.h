// What the HUD tells the player: floating texts anchored at world points that
// rise and fade, one centre message that fades out, and the short time-ordered
// list of gang events. The tables live in the GUI object.
#pragma once

#include <cstdint>

constexpr int NOTIFICATION_COUNT = 100;
constexpr int NOTIFICATION_TEXT_LENGTH = 128;
constexpr int GAME_MESSAGE_COUNT = 12;
constexpr int GAME_MESSAGE_TEXT_LENGTH = 1024;
constexpr int32_t GAME_MESSAGE_ALPHA = 200;

struct GuiNotification {
    uint8_t used;
    float position[3];
    float rise;  // pixels added to the projected y; falls so the text climbs
    char text[NOTIFICATION_TEXT_LENGTH];
    float colour[4];  // alpha is also the remaining life
};

struct GameMessage {
    uint8_t used;
    double time;  // engine ms when added: the sort key
    char text[GAME_MESSAGE_TEXT_LENGTH];
    uint8_t style;
    uint8_t read;
    float position[3];
    int32_t alpha;
    int32_t minute;
    int32_t hour;
};

struct NotificationTables {
    GuiNotification notifications[NOTIFICATION_COUNT];
    char centerText[NOTIFICATION_TEXT_LENGTH];
    float centerColour[4];
    float centerFade;  // 1 when set, falls to 0
    GameMessage gameMessages[GAME_MESSAGE_COUNT];
    int32_t gameMessageCount;
};

// What adding a game message depends on outside the tables.
class CConsole;

struct GameMessageContext {
    uint8_t accepting;  // 0 before start-up, after game over, for a spectator or while a menu holds the world
    double now;         // engine ms
    int32_t hour;
    int32_t minute;
    CConsole* console;  // where the message is printed
};

// Fills the first free slot; nothing when all 100 are live. Texts are copied as
// they stand (at most 127 characters).
void AddNotification(NotificationTables* tables, const char* text, const float position[3], const float colour[4]);
// Ages the centre message and the notifications; frameFactor is the frame's
// length in 1/30 s.
void UpdateNotifications(NotificationTables* tables, double frameFactor);
void ResetNotifications(NotificationTables* tables);
void SetCenterMessage(NotificationTables* tables, const char* text, const float colour[4]);
// Appends a game message (the oldest leaves when all 12 are used) and prints it to
// the console. 0 when refused or not accepted, 1 when stored.
int AddGameMessage(NotificationTables* tables, const GameMessageContext& context, const char* text, uint8_t style,
                   const float position[3]);
void RemoveGameMessage(NotificationTables* tables, int32_t slot);
int CompareGameMessages(const void* a, const void* b);

// Where and in what colours a live notification is drawn, from its anchor's
// projected point (sx, sy), the text's size and the screen width. The horizontal
// fade (1 at the screen's centre, 0 a third of the width away) scales the drawn
// alpha only: the notification's life keeps falling by itself and ends.
struct NotificationLabel {
    int32_t x, y;              // the text's top-left corner
    int32_t shadowX, shadowY;  // one pixel right and down
    uint32_t colour;
    uint32_t shadowColour;  // black at half the text's alpha
};
NotificationLabel LayOutNotification(const GuiNotification& notification, float sx, float sy, int32_t textWidth,
                                     int32_t textHeight, int32_t screenWidth);
// ARGB of four 0..1 components: 255 at 1 or more, 0 at 0 or less, else c x 255 + 0.5.
uint32_t PackColour(const float colour[4]);
