/*
 * Carries online requests from the menus and the console to the master client and the web fetches.
 * WatchLoginState and WatchNewsPicture are polled: one turns a changed log-in state into windows,
 * the other fetches the news picture and loads it as a GUI texture. The remaining entry points do
 * their work once per call. RunOnlineCommand reaches the menu actions through ExecuteMenuCommand,
 * after first storing whatever that command needs in shared variables such as the log-in fields or
 * the selected server row.
 */
#include "ui/online_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/package.h"
#include "devices/devil_interface.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "net/master_client.h"
#include "net/web_services.h"
#include "render/texture_slot.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/lobby_commands.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/online_panels.h"
#include "world/gang.h"

namespace {

// Kept between calls, because its nextTry holds back the next download attempt after a picture
// that would not load.
WebFetch s_newsFetch;

// The text goes through "%s" so that a percent sign in it is printed and not read as a format.
void ConsoleLine(const char* text) { GuiConsolePrint("%s", text); }

// The next word of `text` into `out`; what follows it.
const char* TakeWord(const char* text, char* out, size_t size) {
    while (text && *text == ' ') ++text;
    // At most size - 1 characters are kept and the rest of a longer word is skipped: with size 4,
    // "online" gives "onl". The size must be at least 1, since the ending zero is written even for
    // an empty or null text.
    size_t n = 0;
    while (text && *text && *text != ' ') {
        if (n + 1 < size) out[n++] = *text;
        ++text;
    }
    out[n] = 0;
    while (text && *text == ' ') ++text;
    return text ? text : "";
}

}  // namespace

void WatchLoginState(CGUI* gui) {
    if (loginState == LOGIN_ACCEPTED) {
        GuiConsolePrint("Login Accepted");
        inGlobalLobby = 1;
        CloseAllWindows(gui);
        OpenMenuWindow(gui, MENU_WINDOW_LOBBY_BAR, -1, -1);
        OpenMenuWindow(gui, MENU_WINDOW_NEWS, -1, -1);
        AddChatLine("Welcome to the global lobby...", -99, 0.0f, 1.0f, 0.0f, 1.0f);
        GuiSetScreenFade(1.0f);
    } else if (loginState == LOGIN_REFUSED) {
        // Going back to pending uses up the refusal; otherwise each later call would close the
        // windows and open the failure window again.
        loginState = LOGIN_PENDING;
        CloseAllWindows(gui);
        OpenMenuWindow(gui, MENU_WINDOW_LOGIN_FAILED, -1, -1);
        gui->m_menuActive = 1;
        inGlobalLobby = 0;
    }
}

void WatchNewsPicture(CGUI* gui) {
    CTextureSlot& news = gui->m_textures[GUI_TEXTURE_NEWS];
    if (!DownloadNewsImage(&s_newsFetch, GuiNow(), ConsoleLine)) return;
    if (news.Get()) return;  // loaded once per download, not every frame
    if (CPackage::LoadTexture(NEWS_IMAGE_FILE, GuiPackage(), &news, 1, 0)) {
        GuiConsolePrint("News picture shown from '%s'", NEWS_IMAGE_FILE);
        return;
    }
    // A picture the texture loader refuses is fetched again, after the longest back-off.
    GuiConsolePrint("News picture '%s' could not be loaded", NEWS_IMAGE_FILE);
    std::remove(NEWS_IMAGE_FILE);
    s_newsFetch.nextTry = GuiNow() + WEB_RETRY_LAST_MS;
}

void RefreshInternetServers() {
    if (!IsConnectedToMaster(&g_masterClient)) {
        GuiConsolePrint("Server List Update failed! [NOT CONNECTED TO MASTER SERVER]");
        return;
    }
    GuiConsolePrint("Requesting server list...");
    // The old rows go only after the connection check, so a refresh that fails there leaves the
    // last list standing.
    ClearServerList(&g_masterClient.serverList);
    QueryServerList(&g_masterClient);
}

void UploadGangSymbolCommand() { UploadGangSymbol(g_masterClient.databaseId, ConsoleLine); }

void ConvertGangSymbolCommand() {
    // Built on the first conversion and then kept for later ones.
    static CDevilInterface converter;
    converter.ConvertGangSymbol();
    // The account pages show the new symbol.
    if (g_guiObject) ForgetAccountPicture(g_guiObject);
}

namespace {

// The scoreboard as the server last sent it (message 56) and the own gang's money
// and respect (message 87).
void PrintClientScores() {
    const GameStateRecord& r = g_client.m_record;
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        if (!r.slotUsed[slot]) continue;
        // The precision limits the name to its field, so a name that fills all of it needs no
        // ending zero.
        GuiConsolePrint("Scores [slot %d] [%.*s] score %d respect %d", int(slot), SLOT_NAME_LENGTH, r.playerName[slot],
                        int(g_client.m_slotScore[slot]), int(g_client.m_slotRespect[slot]));
    }
    if (const CGang* gang = GangAt(ClientLocalGangColour()))
        GuiConsolePrint("Own gang money %d respect %d gangsters %d", int(gang->money), int(gang->respect),
                        int(gang->memberCount));
}

}  // namespace

void RunOnlineCommand(const char* word, const char* rest) {
    CGUI* gui = g_guiObject;
    if (!gui || !word) return;
    char value[64];
    // The line in rest starts with the command word itself, so the first call reads that and the
    // second overwrites it with the argument: "join 3" leaves "3" in value, and a bare "join"
    // leaves it empty.
    TakeWord(TakeWord(rest, value, sizeof(value)), value, sizeof(value));
    const std::string_view w(word);
    if (w == "login") {
        char user[MASTER_LOGIN_FIELD];
        const char* secret = TakeWord(TakeWord(rest, user, sizeof(user)), user, sizeof(user));
        // Only one word is taken, so a password typed here ends at its first space.
        TakeWord(secret, MasterLoginPassword, sizeof(MasterLoginPassword));
        std::snprintf(MasterLoginUser, sizeof(MasterLoginUser), "%s", user);
        ExecuteMenuCommand(gui, 65, 0);
    } else if (w == "lan") {
        ExecuteMenuCommand(gui, 73, 0);
    } else if (w == "internet") {
        // Set before command 30, whose master branch is the one that refreshes the internet list.
        useMasterList = 1;
        OpenMenuWindow(gui, MENU_WINDOW_SERVER_FINDER_LARGE, -1, -1);
        ExecuteMenuCommand(gui, 30, 0);
    } else if (w == "join") {
        char* end = nullptr;
        const long row = std::strtol(value, &end, 10);
        // An end that has not moved means no digits were read, which also covers a missing
        // argument. With 5 servers listed, rows 0 to 4 pass.
        if (end == value || row < 0 || row >= LanServerCount) {
            GuiConsolePrint("online join: no server row '%s' (%d listed)", value, LanServerCount);
            return;
        }
        selectedServerRow = int32_t(row);
        ExecuteMenuCommand(gui, 31, 0);
    } else if (w == "whos") {
        ExecuteMenuCommand(gui, 81, 0);
    } else if (w == "ranks") {
        ExecuteMenuCommand(gui, 86, 0);
    } else if (w == "symbol") {
        ExecuteMenuCommand(gui, 78, 0);
    } else if (w == "upload") {
        ExecuteMenuCommand(gui, 77, 0);
    } else if (w == "news") {
        OpenMenuWindow(gui, MENU_WINDOW_NEWS, -1, -1);
    } else if (w == "status") {
        GuiConsolePrint("Master: %s, log-in %d, %d servers, %d online",
                        IsConnectedToMaster(&g_masterClient) ? "connected" : "not connected", loginState,
                        g_masterClient.serverList.count, g_masterClient.onlineCount);
    } else if (w == "frames") {
        MasterClient& m = g_masterClient;
        GuiConsolePrint("Online frames: %d, longest %.1f ms, longest online step %.1f ms", m.framesWatched,
                        m.longestFrameMs, m.longestStepMs);
        m.framesWatched = 0;
        m.longestFrameMs = m.longestStepMs = 0;
    } else if (w == "scores") {
        PrintClientScores();
    } else {
        GuiConsolePrint(
            "online: login <user> <password> | lan | internet | join <row> | whos | ranks | symbol | "
            "upload | news | status | frames | scores");
    }
}
