/*
 * Moves the client from the server list into the lobby and on into a multiplayer game. Joining
 * takes the selected row of the found servers, resets the client's state and connects; starting a
 * game rebuilds the city from the map and seed the server chose. The console command parses a word
 * and a number, writes them to the variables the menus use, and for search, join and back goes
 * through the menu commands.
 */
#include "ui/lobby_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/settings_files.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud_spectator.h"
#include "ui/lobby_panels.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/game_city.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/gang_stock.h"

// Checked against the number of servers found at the moment of joining, because a new search can
// leave fewer rows than before.
int32_t selectedServerRow = 0;

namespace {

constexpr int32_t kGangColourLast = 6;
constexpr int32_t kMapLast = 3;

// A whole number from `text` within low .. high.
bool ReadChoice(const char* text, int32_t low, int32_t high, int32_t* out) {
    char* end = nullptr;
    const long value = std::strtol(text ? text : "", &end, 10);
    // strtol leaves `end` at the start of the text when it finds no digits, so an empty value is
    // refused instead of being read as 0. `out` is written on success alone.
    if (!text || end == text || value < low || value > high) return false;
    *out = int32_t(value);
    return true;
}

}  // namespace

void JoinSelectedServer(CGUI* gui) {
    if (selectedServerRow < 0 || selectedServerRow >= LanServerCount) {
        GuiConsolePrint("No server row %d to join (%d found)", selectedServerRow, LanServerCount);
        return;
    }
    const LanServerEntry& row = LanServers[selectedServerRow];
    SavePlayerName("PlayerName.set");
    ClientSetPlayerName(PlayerNameFile);
    ClearChatHistory();
    // The old state is reset first; the attempt count, the lobby choices and the new connection
    // are then set on top of it.
    ResetClientState();
    g_client.m_connectAttempts = 0;
    g_client.m_lobby = LobbyChoices{0, 0, 0, 255};
    ConnectToServer(row.address, uint16_t(row.port));
    CloseAllWindows(gui);
    gui->m_menuActive = 1;
    OpenMenuWindow(gui, MENU_WINDOW_LOBBY, -1, -1);
    selectedMapTile = -1;
    // With -1 the local player holds no slot, so LocalPlayerIsBoss answers false until a slot is
    // given.
    PLAYER_GANG = -1;
}

void StartMultiplayerGame(CGUI* gui) {
    GuiConsolePrint("Starting multiplayer game... (map %d, seed %d)", StartedGameMap, g_client.m_gameSeed);
    std::srand(unsigned(g_client.m_gameSeed));
    // The server builds the same city from the same map and seed.
    BuildGameCity(&g_world.m_city, StartedGameMap, g_client.m_gameSeed);
    // The server empties the gangs' stock for the new game: so does its mirror here.
    ResetGangStocks();
    CloseAllWindows(gui);
    gui->m_menuActive = 0;
    GuiSetScreenFade(1.0f);
}

void ToggleLobbyReady() {
    g_client.m_lobby.ready = g_client.m_lobby.ready ? 0 : 1;
    // The lobby window's check box carries the flag while the window is open.
    if (!g_guiObject) return;
    const int32_t slot = FindOpenWindow(g_guiObject, "Lobby");
    // HandleLobbyInput copies a settled box back into the flag, so a flag flipped without its box
    // would be overwritten the next time that runs.
    if (CGUIControl* box = slot >= 0 ? FindControl(g_guiObject, slot, LOBBY_READY_CAPTION) : nullptr)
        box->state = g_client.m_lobby.ready;
}

void RunLobbyCommand(const char* word, const char* rest) {
    CGUI* gui = g_guiObject;
    // `rest` still begins with the command word: for "join 2" the two loops skip "join" and the
    // space, leaving "2". A null `rest` stays null, which ReadChoice refuses.
    const char* value = rest;
    while (value && *value && *value != ' ') ++value;
    while (value && *value == ' ') ++value;
    int32_t number = 0;
    if (!gui || !word) return;
    if (std::string_view(word) == "search") {
        // The small server finder searches when it opens; an open one searches again.
        if (OpenMenuWindow(gui, MENU_WINDOW_SERVER_FINDER_SMALL, -1, -1) < 0) ExecuteMenuCommand(gui, 30, 0);
    } else if (std::string_view(word) == "join" && ReadChoice(value, 0, LAN_SERVER_ROWS - 1, &number)) {
        // The range here is that of the list's rows; JoinSelectedServer then checks the row
        // against the servers really found.
        selectedServerRow = number;
        ExecuteMenuCommand(gui, 31, 0);
    } else if (std::string_view(word) == "ready") {
        ToggleLobbyReady();
        GuiConsolePrint("%s", g_client.m_lobby.ready ? "Ready" : "Not ready");
    } else if (std::string_view(word) == "colour" && ReadChoice(value, 0, kGangColourLast, &number)) {
        g_client.m_lobby.requestedColour = uint8_t(number);
    } else if (std::string_view(word) == "vote" && ReadChoice(value, 0, kMapLast, &number)) {
        selectedMapTile = number;
    } else if (std::string_view(word) == "back") {
        ExecuteMenuCommand(gui, 9, 0);
    } else {
        // A known word with a bad number also ends here, since the number is part of its
        // condition: "colour 9" prints the help and changes nothing.
        GuiConsolePrint("lobby: search | join <row> | ready | colour <0-6> | vote <0-3> | back");
    }
}
