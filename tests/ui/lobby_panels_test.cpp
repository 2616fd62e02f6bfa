// The server browser and the lobby under the mouse: which server rows the two
// lists show for their thumbs, rows picked by a press, the thumb dragged, the
// buttons that wait for a row; the lobby's ready and lock boxes, a boss's gang
// type, the colour label and the chat line sent on Enter.
#include <gtest/gtest.h>

#include <cstring>

#include "base/settings_files.h"
#include "game/game_engine.h"
#include "net/client.h"
#include "net/gang_colours.h"
#include "net/lan_search.h"
#include "net/protocol_messages.h"
#include "net/recording_peer.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/gui_input_fixture.h"
#include "ui/lobby_commands.h"
#include "ui/lobby_panels.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/server_browser.h"
#include "world/gang.h"

namespace {

class LobbyPanels : public GuiInputFixture {
protected:
    void SetUp() override {
        GuiInputFixture::SetUp();
        g_guiObject = gui.get();
        g_client.m_peer = &peer;
        g_client.m_lobby = LobbyChoices{0, 0, 0, 255};
        std::memset(&g_client.m_record, 0, sizeof(g_client.m_record));
    }
    void TearDown() override {
        g_client.m_peer = nullptr;
        g_guiObject = nullptr;
        GuiInputFixture::TearDown();
    }

    // Rows answered by the LAN search.
    static void FillRows(int32_t count) {
        ResetLanServerRows();
        for (int32_t i = 0; i < count; ++i) {
            std::snprintf(LanServers[i].address, sizeof(LanServers[i].address), "10.0.0.%d", i + 1);
            LanServers[i].found = 1;
        }
        LanServerCount = count;
    }
    const CGUIWindow& Window(int32_t slot) const { return gui->m_windows[slot]; }

    RecordingPeer peer;
};

}  // namespace

TEST(ServerBrowserRows, TheThumbPicksTheShownRows) {
    struct Case {
        int32_t rows, position, length;
        int32_t places[4];
    };
    const int32_t longest = 183;
    const Case cases[] = {
        {7, 0, 104, {0, 1, 2, 3}},           // thumb at the top
        {7, 184 - 104, 104, {4, 5, 6, -1}},  // at the bottom: the fourth place stays empty
        {3, 0, longest, {0, 1, 2, -1}},      // fewer than four rows never scroll
        {3, 50, longest, {0, 1, 2, -1}},    {0, 0, longest, {-1, -1, -1, -1}}, {200, 184 - 15, 15, {197, 198, 199, -1}},
    };
    for (const Case& c : cases)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(LanListRowAt(c.rows, c.position, c.length, k), c.places[k]) << c.rows << " rows, place " << k;
    EXPECT_EQ(FinderFirstRow(10, 300, 15), 0);
    EXPECT_EQ(FinderFirstRow(200, 0, 26), 0);
    EXPECT_EQ(FinderFirstRow(200, 355 - 26, 26), 200 - FINDER_VISIBLE_ROWS);
    EXPECT_EQ(FinderFirstRow(200, 9999, 26), 200 - FINDER_VISIBLE_ROWS);
}

TEST_F(LobbyPanels, TheLargeFinderPicksARowDragsItsThumbAndWaitsForARowToJoin) {
    lanOnlyMode = 1;
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_SERVER_FINDER_LARGE, -1, -1);
    ASSERT_GE(slot, 0);
    FillRows(0);
    Frame(0, 0, false);
    EXPECT_EQ(useMasterList, 0);
    EXPECT_EQ(FindControl(gui.get(), slot, "Join Selected Server")->state, 2);

    FillRows(5);
    selectedServerRow = 0;
    const float x = Window(slot).x + 8, y = Window(slot).y + 70;
    Click(x + 100, y + 36 + 23 * 2 + 10);
    EXPECT_EQ(selectedServerRow, 2);
    EXPECT_EQ(previousServerRow, 0);
    EXPECT_EQ(FindControl(gui.get(), slot, "Join Selected Server")->state, 0);
    Click(x + 100, y + 36 + 23 * 7 + 10);  // below the last row: nothing changes
    EXPECT_EQ(selectedServerRow, 2);

    // Many rows: the thumb follows the held mouse and scrolls the list.
    FillRows(150);
    serverListThumb.position = 0;
    Frame(x + 552, y + 30, false);
    Frame(x + 552, y + 30, true);
    Frame(x + 552, y + 130, true);
    EXPECT_EQ(serverListThumb.position, 100);
    EXPECT_EQ(activeControl, FindControl(gui.get(), slot, "Dummy server finder"));
    Frame(x + 552, y + 900, true);
    EXPECT_EQ(serverListThumb.position, 355 - serverListThumb.length);
    Frame(x + 552, y + 900, false);
    Click(x + 100, y + 36 + 10);
    EXPECT_EQ(selectedServerRow, 150 - FINDER_VISIBLE_ROWS);
    serverListThumb.position = 0;
    lanOnlyMode = 0;
}

TEST_F(LobbyPanels, TheSmallListPicksAPlaceAndTakesTheTypedName) {
    lanOnlyMode = 0;
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_SERVER_FINDER_SMALL, -1, -1);
    ASSERT_GE(slot, 0);
    FillRows(6);
    selectedServerRow = 0;
    serverListThumb.position = 0;
    std::strcpy(FindControl(gui.get(), slot, PlayerNameFile)->text, "Zed");
    const float x = Window(slot).x, y = Window(slot).y;
    Click(x + 50, y + 94 + 46 * 3 + 20);
    EXPECT_EQ(selectedServerRow, 3);
    EXPECT_STREQ(PlayerNameFile, "Zed");
    EXPECT_EQ(FindControl(gui.get(), slot, "Add Server To List")->state, 2);
    EXPECT_EQ(FindControl(gui.get(), slot, "Remove Selected Server")->state, 2);
    // The LAN box is on: the LAN rows are the list.
    EXPECT_EQ(useMasterList, 0);
}

TEST_F(LobbyPanels, ReadyLockGangTypeColourAndChatOfTheLobby) {
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_LOBBY, -1, -1);
    ASSERT_GE(slot, 0);
    PLAYER_GANG = 0;
    g_client.m_record.slotUsed[0] = 1;
    g_client.m_record.gangRank[0] = 0;
    const float x = Window(slot).x, y = Window(slot).y;

    // A boss picks a gang type on its box.
    Click(x + 60, y + 47 + 89 * 2 + 40);
    EXPECT_EQ(g_client.m_lobby.gangType, 2);
    // The colour label asks for the next gang colour, from none to the first.
    Click(x + 180, y + 252);
    EXPECT_EQ(g_client.m_lobby.requestedColour, 0);
    Click(x + 180, y + 252);
    EXPECT_EQ(g_client.m_lobby.requestedColour, 1);

    const CGUIControl& ready = *FindControl(gui.get(), slot, LOBBY_READY_CAPTION);
    const CGUIControl& lock = *FindControl(gui.get(), slot, LOBBY_LOCK_CAPTION);
    Click(x + ready.x + 5, y + ready.y + 5);
    Frame(0, 0, false);
    EXPECT_EQ(g_client.m_lobby.ready, 1);
    Click(x + lock.x + 5, y + lock.y + 5);
    Frame(0, 0, false);
    EXPECT_EQ(g_client.m_lobby.lock, 1);
    // Once ready the gang type stays; a member (not the boss) cannot pick one either.
    Click(x + 60, y + 47 + 40);
    EXPECT_EQ(g_client.m_lobby.gangType, 2);
    // The console's "lobby ready" moves the box with the flag.
    ToggleLobbyReady();
    Frame(0, 0, false);
    EXPECT_EQ(g_client.m_lobby.ready, 0);
    g_client.m_record.gangRank[0] = 1;
    Click(x + 60, y + 47 + 40);
    EXPECT_EQ(g_client.m_lobby.gangType, 2);

    // A typed line goes out as one chat message on Enter and the edit empties.
    CGUIControl& edit = gui->m_windows[slot].controls[2];
    ASSERT_EQ(edit.kind, CONTROL_TEXTEDIT);
    Click(x + edit.x + 20, y + edit.y + 10);
    ASSERT_EQ(activeControl, &edit);
    for (const char* c = "hi all"; *c; ++c) GUITextInputChar(gui.get(), *c);
    peer.sends.clear();
    GUITextInputChar(gui.get(), 13);
    Frame(x + edit.x + 20, y + edit.y + 10, false);
    int chats = 0;
    for (const RecordedSend& send : peer.sends) {
        if (send.data.empty() || send.data[0] != ID_CHAT) continue;
        ++chats;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(send.data.data()) + 1), "hi all");
    }
    EXPECT_EQ(chats, 1);
    EXPECT_STREQ(edit.text, "");
    PLAYER_GANG = -1;
}

TEST(LobbyLook, SlotColoursAndTheReadyPulse) {
    NetGangColourTable = GangColourTable;
    PLAYER_GANG = -1;
    EXPECT_EQ(LobbySlotColour(2), 0xFF9E9E9Eu);  // no local slot: every slot grey
    PLAYER_GANG = 1;
    const float* green = GangColourTable[2];
    EXPECT_EQ(LobbySlotColour(2), GuiArgb(int(green[3] * 255 + 0.5f), int(green[0] * 255 + 0.5f),
                                          int(green[1] * 255 + 0.5f), int(green[2] * 255 + 0.5f)));
    EXPECT_EQ(LobbySlotColour(7), 0xFF9E9E9Eu);   // not a gang
    EXPECT_EQ(LobbySlotColour(-1), 0xFF9E9E9Eu);  // a free slot's colour
    PLAYER_GANG = -1;

    // The pulse climbs by 5 to 255, turns, falls to 0 and turns again; ready holds it at 0.
    readyPulse = 250;
    readyPulseFalling = 0;
    StepReadyPulse(false);
    EXPECT_EQ(readyPulse, 255);
    EXPECT_EQ(readyPulseFalling, 1);
    StepReadyPulse(false);
    EXPECT_EQ(readyPulse, 250);
    readyPulse = 3;
    StepReadyPulse(false);
    EXPECT_EQ(readyPulse, 0);
    EXPECT_EQ(readyPulseFalling, 0);
    readyPulse = 120;
    StepReadyPulse(true);
    EXPECT_EQ(readyPulse, 0);
}
