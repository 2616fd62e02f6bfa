/*
 * Runs the client's connection to a game server, from the join through the per-frame exchange to
 * the disconnect. ClientInit makes the peer, ConnectToServer starts a join, and ClientReceive,
 * called each frame, checks the timers, sends what the phase asks for, retries a pending join and
 * then drains the incoming packets. Messages of the network library are handled here and the rest
 * go to ClientHandleMessage. Everything shares g_client: m_joining marks a join not yet accepted,
 * and m_record.phase decides what is sent.
 */
#include "net/client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "net/chat_history.h"
#include "net/client_state_mirror.h"
#include "net/client_vehicle_messages.h"
#include "net/lan_search.h"
#include "net/traffic_history.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/net_time.h"
#include "ui/gui.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/gang.h"

namespace {

// The engine's clock, used here in milliseconds like the _MS limits it is compared with.
double Now() { return GetEngineTime(&g_engineCore); }

// The text goes in as an argument, so a percent sign in it is not taken for a format.
void Print(const char* text) { ConsolePrint(&g_engineCore.m_console, "%s", text); }

// Gives up a join the server never accepted: the lobby's "CONNECTING..." ends
// and the menus return to the main menu.
void GiveUpJoin(const char* why) {
    ConsolePrint(&g_engineCore.m_console, "<CClient> Could not join %s:%u: %s", g_client.m_joinHost,
                 unsigned(g_client.m_joinPort), why);
    // Cleared so that ClientReceive makes no further attempt once the menus have moved on.
    g_client.m_joining = 0;
    if (g_guiObject) ExecuteMenuCommand(g_guiObject, 32, 0);
}

void ConnectionAttemptFailed(const char* notice) {
    Print(notice);
    // Without a pending join the notice is all there is to do.
    if (!g_client.m_joining) return;
    if (g_client.m_connectAttempts >= CLIENT_CONNECT_ATTEMPTS) {
        GiveUpJoin("no answer");
        return;
    }
    // The next attempt waits out the retry gap; the receive loop makes it.
}

void ReceivedServerStaticData(const netlib::Packet* packet) {
    Print("<CClient> ID_RECEIVED_STATIC_DATA");
    char block[CLIENT_WELCOME_LENGTH + CLIENT_SERVER_NAME_LENGTH] = {};
    // The first byte is the message's id. An empty packet must not wrap the subtraction round to a
    // huge length.
    const uint32_t have = packet->length > 1 ? packet->length - 1 : 0;
    // Copies no more than arrived and no more than fits. The block starts zeroed, so a short
    // packet leaves the missing text empty.
    std::memcpy(block, packet->data + 1, have < sizeof(block) ? have : sizeof(block));
    // The precision stops the read inside the welcome field; without it a welcome with no
    // terminator would run on into the server's name behind it.
    std::snprintf(g_client.m_welcome, sizeof(g_client.m_welcome), "%.*s", CLIENT_WELCOME_LENGTH - 1, block);
    std::snprintf(g_client.m_serverName, sizeof(g_client.m_serverName), "%.*s", CLIENT_SERVER_NAME_LENGTH - 1,
                  block + CLIENT_WELCOME_LENGTH);
    char line[256];
    std::snprintf(line, sizeof(line), "Server: %s", g_client.m_serverName);
    AddChatLine(line, -99, 1.0f, 1.0f, 1.0f, 1.0f);
    std::snprintf(line, sizeof(line), "Server Message: %s", g_client.m_welcome);
    AddChatLine(line, -99, 1.0f, 1.0f, 1.0f, 1.0f);
    char dotted[16];
    netlib::AddressToDotted(packet->playerId.binaryAddress, dotted);
    std::snprintf(g_client.m_serverAddress, sizeof(g_client.m_serverAddress), "%s:%i", dotted,
                  int(packet->playerId.port));
}

// The network library's own messages; false for a game message.
bool HandleLibraryMessage(const netlib::Packet* packet) {
    // Reads the id from byte 0, so the caller must have ruled out an empty packet.
    switch (packet->data[0]) {
        case netlib::ID_PONG:
            HandleLanServerReply(packet);
            return true;
        // The four REMOTE notices up to ID_REMOTE_EXISTING_CONNECTION are only printed; they leave
        // this client's own connection state alone.
        case netlib::ID_REMOTE_DISCONNECTION_NOTIFICATION:
            Print("<CClient> ID_REMOTE_DISCONNECTION_NOTIFICATION");
            return true;
        case netlib::ID_REMOTE_CONNECTION_LOST:
            Print("<CClient> ID_REMOTE_CONNECTION_LOST");
            return true;
        case netlib::ID_REMOTE_NEW_INCOMING_CONNECTION:
            Print("<CClient> ID_REMOTE_NEW_INCOMING_CONNECTION");
            return true;
        case netlib::ID_REMOTE_EXISTING_CONNECTION:
            Print("<CClient> ID_REMOTE_EXISTING_CONNECTION");
            return true;
        case netlib::ID_CONNECTION_BANNED:
            Print("<CClient> You are banned from this server.");
            // A refusal is final, so the join ends at once instead of using up its remaining
            // attempts. A full server is treated the same way below.
            if (g_client.m_joining) GiveUpJoin("banned");
            return true;
        case netlib::ID_CONNECTION_REQUEST_ACCEPTED:
            Print("<CClient> ID_CONNECTION_REQUEST_ACCEPTED");
            // Ends the retries in ClientReceive; a later failure notice is then printed and
            // nothing more.
            g_client.m_joining = 0;
            return true;
        case netlib::ID_NO_FREE_INCOMING_CONNECTIONS:
            Print("<CClient> ID_NO_FREE_INCOMING_CONNECTIONS");
            if (g_client.m_joining) GiveUpJoin("the server is full");
            return true;
        case netlib::ID_CONNECTION_ATTEMPT_FAILED:
            ConnectionAttemptFailed("<CClient> ID_CONNECTION_ATTEMPT_FAILED");
            return true;
        case netlib::ID_DISCONNECTION_NOTIFICATION:
            Print("<CClient> ID_DISCONNECTION_NOTIFICATION");
            ClientDisconnect();
            return true;
        case netlib::ID_CONNECTION_LOST:
            Print("<CClient> ID_CONNECTION_LOST");
            ClientDisconnect();
            return true;
        case netlib::ID_RECEIVED_STATIC_DATA:
            ReceivedServerStaticData(packet);
            return true;
        case netlib::ID_MODIFIED_PACKET:
            Print("<CClient> ID_MODIFIED_PACKET");
            return true;
        case netlib::ID_REMOTE_PORT_REFUSED:
            Print("<CClient> ID_REMOTE_PORT_REFUSED");
            return true;
        default:
            return false;
    }
}

// Silence limit, statistics and the byte window; false when the silence limit
// disconnected the client.
bool ConnectionTimers(double now) {
    // m_lastPacketTime is set when an attempt starts and again for each packet, so the silence is
    // measured from the later of the two. The second condition keeps the warning from repeating
    // every frame.
    if (now - g_client.m_lastPacketTime > CLIENT_SILENCE_LIMIT_MS &&
        now - g_client.m_lastSilenceWarning >= CLIENT_SILENCE_WARNING_GAP_MS) {
        g_client.m_lastSilenceWarning = now;
        Print("CClient::[WARNING: Not received a packet in 20 seconds...(server crash?)");
        ClientDisconnect();
        return false;
    }
    if (now - g_client.m_lastStatistics >= CLIENT_STATISTICS_MS) {
        // Takes the current time rather than adding one interval, so a long stall is followed by
        // one update and not a burst of them.
        g_client.m_lastStatistics = now;
        const netlib::PlayerId server = g_client.m_peer->GetPlayerIdFromIndex(0);
        g_client.m_statisticsValid = g_client.m_peer->GetStatistics(server, &g_client.m_statistics) ? 1 : 0;
    }
    // The finished window's totals are kept apart from the running ones, so the rate functions
    // show a whole window and not a partly filled one.
    if (now - g_client.m_trafficRollTime >= CLIENT_TRAFFIC_WINDOW_MS) {
        g_client.m_trafficRollTime = now;
        g_client.m_bytesInLastSecond = g_client.m_bytesIn;
        g_client.m_bytesOutLastSecond = g_client.m_bytesOut;
        g_client.m_bytesIn = g_client.m_bytesOut = 0;
    }
    return true;
}

}  // namespace

void ClientInit() {
    WriteLog("CClient::[Initializing RakNet Client...]");
    // A second call replaces the earlier peer; on the first one deleting a null pointer does
    // nothing.
    delete g_client.m_peer;
    g_client.m_peer = netlib::CreatePeer();
    if (g_client.m_peer && !g_client.m_peer->Startup(1, 0, 0, 0)) {
        WriteLog("CClient::[ERROR: Unable to start the network client]");
    }
    // Comes after the peer is made, since the name is handed to the peer only when there is one.
    ClientSetPlayerName("Player Name");
    if (!g_client.m_peer) WriteLog("CClient::[ERROR: Unable to create the network client]");
    ResetClientState();
    WriteLog("CClient::[Completed Initializing RakNet Client...]");
}

// Builds the static data with byte 0 left zero and the name from byte 1 on, then gives the whole
// block to the peer. A null or empty name becomes "Player".
void ClientSetPlayerName(const char* name) {
    std::memset(g_client.m_staticData, 0, sizeof(g_client.m_staticData));
    int length = 0;
    // At most CLIENT_STATIC_DATA_LENGTH - 2 characters are taken: one byte is used up in front and
    // one stays zero as the terminator.
    for (int i = 0; name && name[i] && length < CLIENT_STATIC_DATA_LENGTH - 2; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Bytes outside printable ASCII become underscores one at a time, so a letter stored as
        // two UTF-8 bytes gives two of them.
        g_client.m_staticData[1 + length++] = c >= 32 && c < 127 ? char(c) : '_';
    }
    if (length == 0) std::snprintf(g_client.m_staticData + 1, CLIENT_STATIC_DATA_LENGTH - 1, "%s", "Player");
    if (g_client.m_peer) g_client.m_peer->SetStaticData(g_client.m_staticData, sizeof(g_client.m_staticData));
}

// Starts a join and remembers the host and port, which ClientReceive needs for its retries. A null
// host changes nothing.
void ConnectToServer(const char* host, uint16_t port) {
    if (!host) return;
    std::snprintf(g_client.m_joinHost, sizeof(g_client.m_joinHost), "%s", host);
    g_client.m_joinPort = port;
    // Set before the attempt and kept even if Connect fails at once, so that ClientReceive tries
    // again after the gap.
    g_client.m_joining = 1;
    const bool started = g_client.m_peer && g_client.m_peer->Connect(host, port);
    g_client.m_connectTime = Now();
    // Stays fixed over the retries while m_connectTime moves with each one, so the first-frame
    // message measures the whole join.
    g_client.m_joinTime = g_client.m_connectTime;
    // Starts the silence limit afresh; an old time could end the new connection before its first
    // packet.
    g_client.m_lastPacketTime = g_client.m_connectTime;
    ++g_client.m_connectAttempts;
    ChatScrollOffset = 0;
    // A random start between 0 and LOBBY_SYMBOL_COUNT - 1.
    lobbySymbolChoice = std::rand() % LOBBY_SYMBOL_COUNT;
    g_client.m_tableReceived = 0;
    ConsolePrint(
        &g_engineCore.m_console,
        started ? "<CClient> Attempting connection to [%s:%i]..." : "<CClient> Connection to [%s:%i] failed...", host,
        int(port));
}

void RetryConnection(const char* host, uint16_t port) {
    // Does nothing within the gap or while connected, so calling it too early or too often is
    // harmless.
    if (Now() - g_client.m_connectTime <= CLIENT_RETRY_GAP_MS || g_client.IsConnected()) return;
    g_client.m_connectTime = Now();
    const bool started = g_client.m_peer && g_client.m_peer->Connect(host, port);
    // Taken again after Connect, so time spent inside that call does not count towards the next
    // gap.
    g_client.m_connectTime = Now();
    g_client.m_lastPacketTime = g_client.m_connectTime;
    ++g_client.m_connectAttempts;
    ConsolePrint(
        &g_engineCore.m_console,
        started ? "<CClient> Retrying connection to  [%s:%i]..." : "<CClient> Connection to  [%s:%i] failed...", host,
        int(port));
}

// The order within a frame is timers, sending or retrying, then receiving. `now` is taken once for
// the timers and the traffic count, while packet arrival uses a fresh time.
void ClientReceive() {
    if (!g_client.m_peer) return;
    const double now = Now();
    // The start message built the game's world in the frame that took it: this frame is the game's first.
    if (g_client.m_firstGameFrame) {
        // Cleared at once, so the line is printed a single time per start.
        g_client.m_firstGameFrame = 0;
        ConsolePrint(&g_engineCore.m_console,
                     "<CClient> First game frame %.0f ms after the join (%.0f ms after the start)",
                     now - g_client.m_joinTime, now - g_client.m_startTime);
    }
    if (g_client.IsConnected()) {
        // After a silence disconnect the rest of the frame is skipped, including the packets still
        // waiting.
        if (!ConnectionTimers(now)) return;
        // In other phases nothing is sent from here, though packets are still received below.
        if (g_client.m_record.phase == PHASE_LOBBY) {
            SendClientLobbyPacket();
        } else if (g_client.m_record.phase == PHASE_PLAYING) {
            SendClientGamePacket();
            SendClientStatusPacket();
            SendControlInputPacket();
        }
    } else if (g_client.m_joining && now - g_client.m_connectTime > CLIENT_RETRY_GAP_MS) {
        // The same limit as in ConnectionAttemptFailed, needed here for attempts that end without
        // a failure message, such as a Connect that could not start.
        if (g_client.m_connectAttempts >= CLIENT_CONNECT_ATTEMPTS) {
            GiveUpJoin("no answer");
        } else {
            RetryConnection(g_client.m_joinHost, g_client.m_joinPort);
        }
    }
    // Takes everything that has arrived, not one packet a frame, so a slow frame rate does not
    // build up a backlog.
    while (netlib::Packet* packet = g_client.m_peer->Receive()) {
        g_client.m_lastPacketTime = Now();
        ++g_client.m_packetsHandled;
        if (packet->length > 0) CountPacketBytes(&g_trafficHistory, packet->data[0], int32_t(packet->bitSize), now);
        // The length is tested first because HandleLibraryMessage reads byte 0. A packet it does
        // not know goes to the game's handler.
        if (packet->length == 0 || !HandleLibraryMessage(packet))
            ClientHandleMessage(packet->data, packet->length, packet->playerId);
        // A handler may have disconnected and deleted nothing: the peer lives until exit.
        g_client.m_peer->DeallocatePacket(packet);
    }
    // The phase is read again after the packets: a disconnect among them has reset it to
    // PHASE_NONE, and the mirror then stays as it was reset.
    if (g_client.m_record.phase == PHASE_PLAYING) UpdateActorMirror(Now(), float(g_engineCore.m_fps));
    ShiftTrafficHistory(&g_trafficHistory);
}

// Brings the game state back to what it is before any server has spoken. The join's own fields,
// such as m_joining and the host, are left alone.
void ResetClientState() {
    GameStateRecord& r = g_client.m_record;
    // Must come before the loop, which then gives the slots the values where zero would be a real
    // one: a gang colour, actor or vehicle of 0 is valid, so -1 stands for none.
    std::memset(&r, 0, sizeof(r));
    for (int slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        r.ping[slot] = 9999;
        r.frameRate[slot] = 9999;
        r.gangColour[slot] = -1;
        g_client.m_slotCamera[slot][0] = g_client.m_slotCamera[slot][1] = g_client.m_slotCamera[slot][2] = 0.0f;
        g_client.m_slotViewA[slot] = 0;
        g_client.m_slotViewB[slot] = 0.0f;
        g_client.m_slotControls[slot] = 0;
        g_client.m_slotActor[slot] = -1;
        g_client.m_slotVehicle[slot] = -1;
        g_client.m_slotSeat[slot] = 255;
        g_client.m_slotScore[slot] = 0;
        g_client.m_slotRespect[slot] = 0;
    }
    r.phase = PHASE_NONE;
    ResetActorMirror();
    ResetVehicleMirror();
    g_client.m_state = 0;
    PlayerChoice = -1;
    previousChoice = -1;
}

void ClientDisconnect() {
    if (!g_engineCore.m_logging || !g_client.m_peer) return;
    // Only a live link is closed, but the clearing below runs either way, so a connection that was
    // already lost ends in the same state.
    if (g_client.m_peer->IsConnected()) {
        ConsolePrint(&g_engineCore.m_console, "<CClient> Disconnecting from %s", g_client.m_serverAddress);
        g_client.m_peer->Disconnect(CLIENT_DISCONNECT_WAIT_MS);
    }
    // The address is cleared after the message above has printed it.
    std::memset(g_client.m_welcome, 0, sizeof(g_client.m_welcome));
    std::memset(g_client.m_serverName, 0, sizeof(g_client.m_serverName));
    std::memset(g_client.m_serverAddress, 0, sizeof(g_client.m_serverAddress));
    // Without this ClientReceive would take the closed connection for a pending join and try
    // again.
    g_client.m_joining = 0;
    g_client.m_lobby.ready = 0;
    ResetClientState();
}

void DeleteClientPeer() {
    WriteLog("CClient::[Deleting RakNet Client...]");
    delete g_client.m_peer;
    // Nulled so that a later ClientReceive or ClientDisconnect returns early instead of using a
    // deleted peer.
    g_client.m_peer = nullptr;
}

// Gives 0 to 6, or -1 when the player has no valid slot or colour. The slot is checked first
// because it indexes the table.
int32_t ClientLocalGangColour() {
    if (PLAYER_GANG < 0 || PLAYER_GANG >= PROTOCOL_SLOTS) return -1;
    const int8_t colour = g_client.m_record.gangColour[PLAYER_GANG];
    return colour >= 0 && colour < 7 ? colour : -1;
}

// Kilobytes here are 1000 bytes: 2500 bytes in the last finished window give 2.5. The value
// changes only when ConnectionTimers closes a window.
float GetIncomingKBPerSecond() { return float(g_client.m_bytesInLastSecond) / 1000.0f; }
float GetOutgoingKBPerSecond() { return float(g_client.m_bytesOutLastSecond) / 1000.0f; }
