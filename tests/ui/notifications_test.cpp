// The HUD's texts: the 100 floating notifications and their expiry, the centre
// message's fade, and the 12 time-ordered game messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/console.h"
#include "game/game_engine.h"
#include "ui/notifications.h"

namespace {

constexpr float ORIGIN[3] = {0.0f, 0.0f, 0.0f};
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The flags are summed as numbers, so the count is right as long as used holds only 0 or 1.
int LiveNotifications(const NotificationTables& t) {
    int live = 0;
    for (const GuiNotification& n : t.notifications) live += n.used;
    return live;
}

// One more notification is added than the table has rows. Texts "0 dmg" to "99 dmg" fill rows 0 to
// 99, and the last one, "100 dmg", finds no free row and overwrites nothing, which is why row 99
// must still read "99 dmg".
TEST(Notifications, AFullTableDropsTheNewOneAndEveryNotificationExpires) {
    static NotificationTables tables{};
    ResetNotifications(&tables);
    EXPECT_STREQ(tables.notifications[99].text, "None");
    char text[16];
    for (int i = 0; i < NOTIFICATION_COUNT + 1; ++i) {
        std::snprintf(text, sizeof(text), "%d dmg", i);
        AddNotification(&tables, text, ORIGIN, WHITE);
    }
    EXPECT_EQ(LiveNotifications(tables), NOTIFICATION_COUNT);
    EXPECT_STREQ(tables.notifications[99].text, "99 dmg");
    // A long text is cut to the field.
    std::string longText(300, 'x');
    // All rows were added before any update, so they age together: 99 steps of 1.0 leave every one
    // alive, and the next step ends them all. Each step moves rise by -2, hence -198 here.
    for (int i = 0; i < 99; ++i) UpdateNotifications(&tables, 1.0);
    EXPECT_EQ(LiveNotifications(tables), NOTIFICATION_COUNT);
    EXPECT_FLOAT_EQ(tables.notifications[0].rise, -198.0f);
    UpdateNotifications(&tables, 1.0);
    EXPECT_EQ(LiveNotifications(tables), 0);
    // Expired rows can be used again: the new text lands in row 0. Of its 300 characters only
    // NOTIFICATION_TEXT_LENGTH - 1 stay, since the last place is for the terminator.
    AddNotification(&tables, longText.c_str(), ORIGIN, WHITE);
    EXPECT_EQ(std::string(tables.notifications[0].text).size(), size_t(NOTIFICATION_TEXT_LENGTH - 1));
}

TEST(Notifications, TheCentreMessageFadesOverFortyUpdates) {
    static NotificationTables tables{};
    SetCenterMessage(&tables, "Order Complete!", WHITE);
    EXPECT_EQ(tables.centerFade, 1.0f);
    for (int i = 0; i < 39; ++i) UpdateNotifications(&tables, 1.0);
    EXPECT_GT(tables.centerFade, 0.0f);
    UpdateNotifications(&tables, 1.0);
    // The comparison is exact, so the fade has to end on zero itself and not on a small rounding
    // remainder of its forty steps.
    EXPECT_EQ(tables.centerFade, 0.0f) << "gone at the fortieth update";
}

class GameMessages : public ::testing::Test {
protected:
    void SetUp() override { g_engine.m_logging = 1; }
    // The 9 and 5 come back as "9:5" in the console line. The pointer leads to the fixture's own
    // console, which is new for each test.
    GameMessageContext Context(double now) { return GameMessageContext{1, now, 9, 5, &console}; }
    NotificationTables tables{};
    CConsole console;
};

TEST_F(GameMessages, TheThirteenthPushesOutTheOldest) {
    char text[32];
    for (int i = 0; i < GAME_MESSAGE_COUNT + 1; ++i) {
        std::snprintf(text, sizeof(text), "message %d", i);
        EXPECT_EQ(AddGameMessage(&tables, Context(100.0 + i), text, 1, ORIGIN), 1);
    }
    EXPECT_EQ(tables.gameMessageCount, GAME_MESSAGE_COUNT);
    EXPECT_STREQ(tables.gameMessages[0].text, "message 1");
    EXPECT_STREQ(tables.gameMessages[11].text, "message 12");
    for (int i = 1; i < GAME_MESSAGE_COUNT; ++i) {
        EXPECT_LT(tables.gameMessages[i - 1].time, tables.gameMessages[i].time);
    }
    EXPECT_STREQ(console.m_lines[0], "Received Message @ 9:5 - 'message 12'");
    // Removal closes the gap: row 1 moves down to row 0, so the rows stay packed and in time
    // order.
    RemoveGameMessage(&tables, 0);
    EXPECT_EQ(tables.gameMessageCount, GAME_MESSAGE_COUNT - 1);
    EXPECT_STREQ(tables.gameMessages[0].text, "message 2");
}

TEST_F(GameMessages, TooLongOrNotAcceptedMessagesChangeNothing) {
    std::string fits(GAME_MESSAGE_TEXT_LENGTH - 1, 'a');
    std::string tooLong(GAME_MESSAGE_TEXT_LENGTH, 'a');
    EXPECT_EQ(AddGameMessage(&tables, Context(1.0), fits.c_str(), 0, ORIGIN), 1);
    // A message that doesn't fit with its terminator is refused whole, unlike a notification,
    // which is cut.
    EXPECT_EQ(AddGameMessage(&tables, Context(2.0), tooLong.c_str(), 0, ORIGIN), 0);
    EXPECT_STREQ(console.m_lines[0], "Message buffer too small!  Rejecting message.");
    GameMessageContext closed = Context(3.0);
    closed.accepting = 0;
    EXPECT_EQ(AddGameMessage(&tables, closed, "%s%s%n", 0, ORIGIN), 0);
    EXPECT_EQ(tables.gameMessageCount, 1);
    // Texts are never formats.
    EXPECT_EQ(AddGameMessage(&tables, Context(4.0), "%s%n", 0, ORIGIN), 1);
    EXPECT_STREQ(tables.gameMessages[1].text, "%s%n");
}

}  // namespace

namespace {

// Drawn at the screen's edge the text is faded out, yet its life is untouched
// and it still expires after its 100 updates.
TEST(Notifications, TheDrawnFadeLeavesTheLifeToExpire) {
    static NotificationTables tables{};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    AddNotification(&tables, "Collected $250", ORIGIN, green);
    GuiNotification& n = tables.notifications[0];
    // The 40 by 10 label is centred on the point: 512 - 20 = 492 and 300 - 5 = 295, with the
    // shadow one pixel further right. Colours carry alpha in the top byte.
    NotificationLabel centre = LayOutNotification(n, 512.0f, 300.0f, 40, 10, 1024);
    EXPECT_EQ(centre.colour, 0xff00ff00u);
    EXPECT_EQ(centre.shadowColour, 0x7f000000u);
    EXPECT_EQ(centre.x, 492);
    EXPECT_EQ(centre.y, 295);
    EXPECT_EQ(centre.shadowX, 493);
    NotificationLabel edge = LayOutNotification(n, 1000.0f, 300.0f, 40, 10, 1024);
    EXPECT_EQ(edge.colour >> 24, 0u);
    for (int i = 0; i < 100; ++i) {
        LayOutNotification(n, 512.0f, 300.0f, 40, 10, 1024);
        UpdateNotifications(&tables, 1.0);
    }
    EXPECT_EQ(n.used, 0);
}

}  // namespace
