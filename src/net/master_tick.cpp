// The game's master-server client, ticked once a frame: the master's address
// from the web page (never waited for), the connection, the log-in and the
// periodic information and who's-online requests, then every waiting message.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/settings_files.h"
#include "base/timer.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "net/master_client.h"
#include "net/web_services.h"
#include "net/web_transfer.h"
#include "platform/os/clock.h"
#include "ui/menu_state.h"

MasterClient g_masterClient;
char MasterLoginUser[MASTER_LOGIN_FIELD];
char MasterLoginPassword[MASTER_LOGIN_FIELD];

namespace {

WebFetch s_addressFetch;

void ConsoleLine(const char* text) { ConsolePrint(&g_engineCore.m_console, "%s", text); }

void OnMasterEvent(const MasterEvent& event) {
    switch (event.kind) {
        case MASTER_EVENT_LOGIN_ACCEPTED:
            // The account's name is the player's name, also for a game server joined later.
            std::snprintf(PlayerNameFile, sizeof(PlayerNameFile), "%s", g_masterClient.userName);
            ClientSetPlayerName(g_masterClient.userName);
            loginState = LOGIN_ACCEPTED;
            break;
        case MASTER_EVENT_LOGIN_REFUSED:
            loginState = LOGIN_REFUSED;
            break;
        case MASTER_EVENT_GLOBAL_CHAT:
            // Global chat waits while the player is in a game server's lobby or game.
            if (!g_client.IsConnected())
                AddChatLine(event.text, event.sender, event.red, event.green, event.blue, event.alpha);
            break;
        case MASTER_EVENT_LOST:
            if (loginState == LOGIN_ACCEPTED)
                AddChatLine("Master server connection lost!", -99, 1.0f, 0.3f, 0.3f, 1.0f);
            break;
        default:
            break;
    }
}

// The server finder's rows show the master's list while its internet choice is on.
void FillInternetServerRows() {
    ServerList& list = g_masterClient.serverList;
    const double now = GetEngineTime(&g_engineCore);
    LanServerCount = 0;
    for (int32_t i = 0; i < list.count && LanServerCount < LAN_SERVER_ROWS; ++i) {
        LanServerEntry& row = LanServers[LanServerCount++];
        bool ok = false;
        const char* name = GetServerListRuleText(&list, i, "Game name", &ok);
        std::snprintf(row.name, sizeof(row.name), "%s", ok ? name : "Unnamed server");
        const char* ip = GetServerListRuleText(&list, i, "IP", &ok);
        std::snprintf(row.address, sizeof(row.address), "%s", ok ? ip : "");
        row.port = ServerGamePort(&list.entries[i]);
        const int32_t ping = GetServerListRuleAsInt(&list, i, "Ping", &ok);
        row.ping = ok ? ping : SERVER_PING_UNKNOWN;
        const int32_t players = GetServerListRuleAsInt(&list, i, "Players", &ok);
        row.players = ok ? players : 0;
        row.found = 1;
        row.foundTime = now;
    }
}

void EnsureInit() {
    if (g_masterClient.print) return;
    MasterInit(&g_masterClient, ConsoleLine);
}

// The step of one frame.
void MasterTick() {
    MasterClient* m = &g_masterClient;
    const double now = GetEngineTime(&g_engineCore);
    PollGangSymbolUpload(ConsoleLine);
    if (useMasterList) FillInternetServerRows();
    // LAN-only play never talks to the master.
    if (!inGlobalLobby || lanOnlyMode) {
        if (IsConnectedToMaster(m)) {
            ConsoleLine("Sending disconnection notice to master server....");
            m->peer->Shutdown(100);
        }
        return;
    }
    if (!m->addressKnown) {
        m->addressKnown =
            ResolveMasterServer(&s_addressFetch, now, m->address, sizeof(m->address), ConsoleLine) ? 1 : 0;
        if (!m->addressKnown) return;
    }
    if (IsConnectedToMaster(m)) {
        if (loginState == LOGIN_PENDING) {
            SendLogin(m, MasterLoginUser, MasterLoginPassword, now);
        } else if (loginState == LOGIN_ACCEPTED) {
            m->status = g_client.IsConnected() ? 1 : 0;
            SendInformation(m, now);
            if (now - m->lastWhosOnlineTick >= MASTER_WHOS_ONLINE_TICK_MS) {
                m->lastWhosOnlineTick = now;
                RequestWhosOnline(m, now);
            }
        }
        MasterProcessPackets(m, now, OnMasterEvent);
        return;
    }
    // Messages that arrive while no connection stands (a refusal, a lost connection).
    MasterProcessPackets(m, now, OnMasterEvent);
    if (now - m->lastConnectAttempt < MASTER_CONNECT_GAP_MS) return;
    m->lastConnectAttempt = now;
    if (MasterConnect(m, m->address))
        ConsoleLine("Connecting to Master Server...");
    else
        ConsoleLine("Unable to connect to Master Server...");
}

}  // namespace

void MasterClient::Update() {
    EnsureInit();
    MasterClient* m = &g_masterClient;
    const double frameMs = double(FrameClock.elapsedTime) * 1000.0;
    if (frameMs > m->longestFrameMs) m->longestFrameMs = frameMs;
    ++m->framesWatched;
    const double start = os::MonotonicMs();
    MasterTick();
    const double stepMs = os::MonotonicMs() - start;
    if (stepMs > m->longestStepMs) m->longestStepMs = stepMs;
}

void MasterClient::Disconnect() {
    MasterClient* m = &g_masterClient;
    if (!m->peer) return;
    if (IsConnectedToMaster(m)) SendDelist(m);
    MasterShutdown(m);
    loginState = LOGIN_PENDING;
}

void MasterClient::Destroy() {
    MasterClient::Disconnect();
    StopWebTransfers();
    delete g_masterClient.peer;
    g_masterClient.peer = nullptr;
}
