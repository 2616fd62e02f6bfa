// The menu-command dispatcher: window openers, the game flow, the online flow,
// the shop and editor selectors (the gang windows' commands are gang_commands.cpp's).
#include "ui/menu_commands.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/settings_files.h"
#include "city/city.h"
#include "city/city_generator.h"
#include "city/editor_state.h"
#include "city/editor_tools.h"
#include "city/map_file.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "net/web_browser.h"
#include "ui/editor_commands.h"
#include "ui/file_browser.h"
#include "ui/gang_commands.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud_spectator.h"
#include "ui/lobby_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/online_services.h"
#include "world/game_world.h"
#include "world/gang.h"

#include "world/world_utility.h"

namespace {

// A command that does nothing but open a window. Run searches this table before its switch, so a
// number listed here hides a case of the same number.
struct WindowCommand {
    int32_t command;
    int32_t kind;
};

constexpr WindowCommand kWindowCommands[] = {
    {3, MENU_WINDOW_OPTIONS},
    {4, MENU_WINDOW_PRACTICE_OFFLINE},
    {5, MENU_WINDOW_CREDITS},
    {7, MENU_WINDOW_LOAD_GAME},
    {8, MENU_WINDOW_MENU},
    {29, MENU_WINDOW_SERVER_FINDER_SMALL},
    {38, MENU_WINDOW_GAME_MODE_VOTE},
    {40, MENU_WINDOW_DEBUG},
    {53, MENU_WINDOW_VIDEO_SETTINGS},
    {54, MENU_WINDOW_AUDIO_SETTINGS},
    {55, MENU_WINDOW_GAMEPLAY_SETTINGS},
    {56, MENU_WINDOW_CONTROL_SETTINGS},
    {57, MENU_WINDOW_ONLINE_SETTINGS},
    {69, MENU_WINDOW_WHOS_ONLINE},
    {70, MENU_WINDOW_SERVER_FINDER_LARGE},
    {71, MENU_WINDOW_GANGS},
    {72, MENU_WINDOW_NEWS},
    {79, MENU_WINDOW_OPEN_IMAGE},
    {82, MENU_WINDOW_MY_ACCOUNT},
    {83, MENU_WINDOW_STATS_AND_RANKS},
    {84, MENU_WINDOW_CITY_BROWSER},
    {85, MENU_WINDOW_OPEN_CITY},
    {95, MENU_WINDOW_COMMERCIAL_THEATRE},
    {96, MENU_WINDOW_GAME_CONTROLS},
};

// One step of a page pair: back never goes below page 0; forward stops at `last`.
void PageBack(int32_t* page, int32_t* row) {
    // From page 0 the decrement gives -1, which the else branch puts back to 0 without touching
    // the row.
    if (--*page > 0)
        *row = 0;
    else
        *page = 0;
}

void PageForward(int32_t* page, int32_t* row, int32_t last) {
    // A list without pages may report a negative last page; it counts as page 0.
    if (last < 0) last = 0;
    // With a last page of 2, a step from 1 lands on 2 and selects row 0, while a step from 2
    // reaches 3, is put back to 2 and keeps its row.
    if (++*page <= last)
        *row = 0;
    else
        *page = last;
}

void ExitToMainMenu(CGUI* gui) {
    CloseAllWindows(gui);
    OpenMenuWindow(gui, MENU_WINDOW_MAIN_MENU, -1, -1);
    GuiSetScreenFade(1.0f);
    gui->m_menuActive = 1;
    inGlobalLobby = 0;
    // The login state goes back to pending, so a result from an earlier attempt does not linger
    // into the next one.
    loginState = LOGIN_PENDING;
}

void LogInToGlobalLobby(CGUI* gui) {
    // Any game connection is dropped before the lobby's flags and windows change.
    ClientDisconnect();
    lanOnlyMode = 0;
    CloseAllWindows(gui);
    OpenMenuWindow(gui, MENU_WINDOW_CONNECTION_STATUS, -1, -1);
    gui->m_menuActive = 1;
    inGlobalLobby = 1;
    // Both the cached news picture on disk and its loaded texture go, so an earlier session's news
    // is not shown again. A file that does not exist makes remove fail, which does no harm here.
    std::remove("data/cache/tempnews.tga");
    gui->m_textures[GUI_TEXTURE_NEWS].Clear();
    ClearChatHistory();
}

// Enters the global lobby without a login: the lobby bar opens directly, where LogInToGlobalLobby
// opens the connection status window.
void PlayOnLanOnly(CGUI* gui) {
    lanOnlyMode = 1;
    CloseAllWindows(gui);
    OpenMenuWindow(gui, MENU_WINDOW_LOBBY_BAR, -1, -1);
    GuiSetScreenFade(1.0f);
    gui->m_menuActive = 1;
    inGlobalLobby = 1;
    // The history is cleared before the two greeting lines are added; the other way round they
    // would be lost.
    ClearChatHistory();
    AddChatLine("Welcome to the global lobby.", -99, 1.0f, 1.0f, 1.0f, 1.0f);
    AddChatLine("You are playing in LAN mode only.", -99, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Restores the screen that command 66 reaches from the main menu: the menu, the online multiplayer
// window and a pending login.
void TryAgain(CGUI* gui) {
    loginState = LOGIN_PENDING;
    CloseAllWindows(gui);
    OpenMenuWindow(gui, MENU_WINDOW_MAIN_MENU, -1, -1);
    gui->m_menuActive = 1;
    inGlobalLobby = 0;
    OpenMenuWindow(gui, MENU_WINDOW_ONLINE_MULTIPLAYER, -1, -1);
    GuiSetScreenFade(1.0f);
}

void UpdateServerList() {
    if (!useMasterList) {
        // A LAN search goes out through the client's peer, so without one nothing is sent; the
        // selection still returns to the first row.
        if (g_client.m_peer) SearchLanServers(g_client.m_peer);
        selectedServerRow = 0;
        return;
    }
    RefreshInternetServers();
}

void SaveCity(CGUI* gui) {
    char path[GUI_TEXT_LENGTH];
    // CityFilePath has already logged why it refused the name, so there is nothing more to report
    // here.
    if (!CityFilePath(gui, g_world.m_city.name, path, sizeof(path))) return;
    // The map writer prints "Saving map" and, on failure, the error line itself.
    SaveMap(path, &g_world.m_city);
}

void LoadCity(CGUI* gui) {
    char path[GUI_TEXT_LENGTH];
    // The file to load is found by the name the current city carries, so that name has to be set
    // before this command runs.
    if (CityFilePath(gui, g_world.m_city.name, path, sizeof(path))) LoadMap(path, &g_world.m_city);
}

// Runs a command; the command it chains to, or 0.
int32_t Run(CGUI* gui, int32_t command, int32_t argument) {
    // Commands from the table ignore their argument and chain to nothing.
    for (const WindowCommand& row : kWindowCommands) {
        if (row.command == command) {
            OpenMenuWindow(gui, row.kind, -1, -1);
            return 0;
        }
    }
    switch (command) {
        case 1:
            GuiQuitGame();
            return 0;
        case 2:
            EnterCityEditor(gui);
            return 0;
        case 6:
            StartOfflinePractice(gui);
            return 0;
        case 9:
            EnterMainMenu(gui);
            return 0;
        case 10: {
            // TopWindow answers a negative index when no window is open, and then there is nothing
            // to close.
            int32_t top = TopWindow(gui);
            if (top >= 0) CloseWindow(gui, top);
            return 0;
        }
        case 15:
            PrepareGeneratedCity();
            // The arrays and the visibility are cleared first, so the generator starts from an
            // emptied city.
            ClearCityArrays(&g_world.m_city);
            ResetVisibility(&g_world.m_city);
            GenerateRandomCity(&g_world.m_city);
            return 0;
        case 44:
            PrepareGeneratedCity();
            GenerateRandomCity(&g_world.m_city);
            ClearCityArrays(&g_world.m_city);
            ResetVisibility(&g_world.m_city);
            return 0;
        case MENU_COMMAND_WEAPONS_PREVIOUS_PAGE:
            PageBack(&weaponsPage, &weaponsRow);
            return 0;
        case MENU_COMMAND_WEAPONS_NEXT_PAGE:
            // The last page is worked out at each press, so it follows the list's present length.
            PageForward(&weaponsPage, &weaponsRow, WeaponShopLastPage());
            return 0;
        case MENU_COMMAND_MEMBERS_BACK:
            PageBack(&membersPage, &membersRow);
            return 0;
        case MENU_COMMAND_MEMBERS_NEXT:
            PageForward(&membersPage, &membersRow, MembersLastPage());
            return 0;
        case MENU_COMMAND_RECRUIT_PREVIOUS_PAGE:
            PageBack(&recruitPage, &recruitRow);
            return 0;
        case MENU_COMMAND_RECRUIT_NEXT_PAGE:
            // The recruit pages are fixed in number and counted from 0, hence the last is one less
            // than the count.
            PageForward(&recruitPage, &recruitRow, RECRUIT_PAGE_COUNT - 1);
            return 0;
        case MENU_COMMAND_HIRE:
            HireSelectedGangster(gui);
            return 0;
        case 26:
            ApplyVideoSettings(gui);
            return 0;
        case MENU_COMMAND_GIVE_MONEY:
            GiveGangMoney(gui);
            return 0;
        case MENU_COMMAND_BUY_WEAPON:
            BuySelectedWeapon(gui);
            return 0;
        case 30:
            UpdateServerList();
            return 0;
        case 31:
            JoinSelectedServer(gui);
            return 0;
        case 32:
            // Without a connection there is no lobby to go back to, so the chain leads to the main
            // menu instead.
            if (!g_client.IsConnected()) return 9;
            CloseAllWindows(gui);
            gui->m_menuActive = 1;
            OpenMenuWindow(gui, MENU_WINDOW_LOBBY, -1, -1);
            selectedMapTile = -1;
            return 0;
        case 33:
            StartMultiplayerGame(gui);
            // An argument of 1 goes straight on to watching the game just started; any other value
            // ends the chain.
            return argument == 1 ? 51 : 0;
        case MENU_COMMAND_VIEW_GANGSTER:
            ViewSelectedGangster(gui);
            return 0;
        case 36:
            // The symbol choice wraps both ways: after the last comes 0, and command 37 steps from
            // 0 to the last.
            lobbySymbolChoice = lobbySymbolChoice + 1 >= LOBBY_SYMBOL_COUNT ? 0 : lobbySymbolChoice + 1;
            return 0;
        case 37:
            lobbySymbolChoice = lobbySymbolChoice - 1 < 0 ? LOBBY_SYMBOL_COUNT - 1 : lobbySymbolChoice - 1;
            return 0;
        case MENU_COMMAND_PURCHASE_DRUG:
            PurchaseSelectedDrug(gui);
            return 0;
        case 41:
            // Stops at the first page instead of wrapping.
            brushPage = brushPage > 0 ? brushPage - 1 : 0;
            return 0;
        case 42:
            NextBrushPage();
            return 0;
        case 43:
            // Resets the city itself before the clearing that command 45 does alone.
            ResetCity(&g_world.m_city);
            ClearCityArrays(&g_world.m_city);
            ResetVisibility(&g_world.m_city);
            return 0;
        case 45:
            ClearCityArrays(&g_world.m_city);
            ResetVisibility(&g_world.m_city);
            return 0;
        case 46:
            SaveCity(gui);
            return 0;
        case 47:
            LoadCity(gui);
            return 0;
        case MENU_COMMAND_NEXT_VEHICLE:
            StepDealershipVehicle(1);
            return 0;
        case MENU_COMMAND_PREVIOUS_VEHICLE:
            StepDealershipVehicle(-1);
            return 0;
        case 51:
            StartSpectating(gui);
            return 0;
        case 52:
            StopSpectating(gui);
            return 0;
        case MENU_COMMAND_CAMERA_TO_MESSAGE:
            CameraToGameMessage(gui, argument);
            return 0;
        case 59:
            LeaveCityEditor();
            // The editor is left first; the chain then enters the main menu.
            return 9;
        case 60:
            AddCommandPoint(gui);
            return 0;
        case 61:
            RemoveCommandPoint();
            return 0;
        case 62:
            // The first map is selected before the window opens, so command 63 has a choice to
            // start even if no tile is pressed.
            selectedMapTile = 0;
            OpenMenuWindow(gui, MENU_WINDOW_MAP_SELECTION, -1, -1);
            return 0;
        case 63:
            // The practice game follows if the selected map could be started; otherwise the chain
            // ends and the windows stay as StartSelectedMap left them.
            return StartSelectedMap(gui) ? 6 : 0;
        case 64:
            LayRoadTiles(&g_world.m_city, &g_cityEditor);
            return 0;
        case MENU_COMMAND_TAKE_FILE:
            TakeBrowsedFile(gui);
            return 0;
        case MENU_COMMAND_SAVE_CITY_AS:
            OpenMenuWindow(gui, MENU_WINDOW_SAVE_FILE, -1, -1);
            return 0;
        case 65:
            LogInToGlobalLobby(gui);
            return 0;
        case 66:
            OpenMenuWindow(gui, MENU_WINDOW_ONLINE_MULTIPLAYER, -1, -1);
            loginState = LOGIN_PENDING;
            return 0;
        case 67:
            OpenWebBrowser("/node/93");
            return 0;
        case 68:
            ExitToMainMenu(gui);
            return 0;
        case 73:
            PlayOnLanOnly(gui);
            return 0;
        case 75:
            TryAgain(gui);
            return 0;
        case 76:
            OpenWebBrowser("/node/10");
            return 0;
        case 77:
            UploadGangSymbolCommand();
            return 0;
        case 78:
            ConvertGangSymbolCommand();
            return 0;
        case 81:
            RequestWhosOnline(&g_masterClient, GuiNow());
            return 0;
        case 86:
        case 87:
            RequestRankings(&g_masterClient);
            return 0;
        case 88:
        case 89:
        case 90:
        case 91:
        case 92:
        case 93:
            // The six commands map onto kinds 0 to 5: command 91 gives 3. A new kind has to keep
            // the numbers in one unbroken run.
            physicsSpawnKind = command - 88;
            return 0;
        default:
            return 0;  // 11 to 14, 20 to 22, 34, 50, 74, 80, 94 and numbers outside 1 to 96
    }
}

}  // namespace

void ExecuteMenuCommand(CGUI* gui, int32_t command, int32_t argument) {
    // A chain is at most two long (63 runs 6, 32 runs 9, 33 runs 51, 59 runs 9).
    for (int step = 0; step < 3 && command != 0; ++step) {
        command = Run(gui, command, argument);
        // The argument belongs to the first command alone: 33 run with 1 chains to 51 with 0. The
        // step limit also ends a chain that would otherwise run in a circle.
        argument = 0;
    }
}

// Pages count from 0: with 5 rows a page, 10 entries end on page 1 and 11 on page 2. An empty list
// gives 0, and the test on `rows` prevents a division by zero.
int32_t LastPage(int32_t count, int32_t rows) { return count > 0 && rows > 0 ? (count - 1) / rows : 0; }

// Builds the city's file path in `out` and logs the reason when it refuses. After false, `out` may
// be unset or cut short, so callers must not use it.
bool CityFilePath(CGUI* gui, const char* name, char* out, int outSize) {
    char line[GUI_LOG_LINE_LENGTH];
    if (!name || !name[0]) {
        GuiLog(gui, "A city needs a name");
        return false;
    }
    // Two dots are refused anywhere in the name, so "a..b" fails as well; with both slashes
    // barred, the name cannot add a folder to the path.
    if (std::strstr(name, "..") || std::strchr(name, '/') || std::strchr(name, '\\')) {
        // The name is cut to 200 characters for the message, so a very long one does not push the
        // reason out of the line.
        std::snprintf(line, sizeof(line), "City name '%.200s' refused: it must stay inside data\\cities", name);
        GuiLog(gui, line);
        return false;
    }
    const int written = std::snprintf(out, size_t(outSize), "data\\cities\\%s.map2", name);
    // snprintf returns the length the full path needs without its closing zero, so a length equal
    // to the buffer's size is already too long: the name "abc" makes 20 characters and needs 21
    // bytes.
    if (written < 0 || written >= outSize) {
        GuiLog(gui, "City name too long");
        return false;
    }
    return true;
}
