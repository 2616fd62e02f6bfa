/*
 * Runs the lobby and match state of a game server, held in the single global g_server. StartServer
 * stores the settings and opens the peer; each ServerFrame then drains the incoming packets,
 * starts a match once the players are ready, and sends the player table when it is marked changed
 * or has grown old. Joins and departures edit the per-slot arrays and set m_tableChanged instead
 * of sending the table themselves. StopServer closes the peer and empties the slots.
 */
#include "net/server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/protocol_messages.h"
#include "net/server_output.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/net_time.h"

CServer g_server{};
// gameStarted may stay null; StartServerGame checks it before calling.
ServerGameHooks g_serverGameHooks{};

const char* const ServerMapNames[SERVER_MAP_COUNT] = {"Wasteland", "Desert", "Arctic", "Grassland"};

namespace {

constexpr int kNoticeJoined = 52;
constexpr int kNoticeLeft = 50;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kTrafficWindowMs = 1000;
// Flat amount added to m_bytesIn for each join or departure.
constexpr int kEventBytes = 24;
constexpr int kClientStaticBytes = 17;  // byte 0 zero, the name, a closing zero

// Returns one slot to its empty state. Gang colour, rank and lock are left as they were, and so is
// m_playerCount: callers set those themselves.
void FreeSlot(int slot) {
    GameStateRecord& r = g_server.m_record;
    r.slotUsed[slot] = 0;
    std::memset(r.playerName[slot], 0, SLOT_NAME_LENGTH);
    r.ping[slot] = 9999;
    r.frameRate[slot] = 0;
    r.ready[slot] = 0;
    r.spectator[slot] = 0;
    r.gangType[slot] = 0;
    r.gangSymbol[slot] = 0;
    g_server.m_playerIds[slot] = netlib::UNASSIGNED_PLAYER_ID;
    // Zero is a valid map index, so "no vote" has to be -1; StartServerGame skips it when
    // counting.
    g_server.m_vote[slot] = -1;
    g_server.m_controlledActor[slot] = -1;
    g_server.m_slotVehicle[slot] = -1;
    g_server.m_startPending[slot] = 0;
    g_server.m_joinTime[slot] = 0;
}

// Gathers the free slots below maxPlayers and picks one at random, or returns -1 if there are
// none. Free slots at or above the limit are printed but not offered: with maxPlayers at 4, only
// slots 0 to 3 can be chosen.
int RandomFreeSlot() {
    int free[SERVER_PLAYER_SLOTS];
    int count = 0;
    const int limit = g_server.m_settings.maxPlayers;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (g_server.m_record.slotUsed[slot]) {
            ServerPrint("Slot %d - %s (%s)\n", slot, g_server.m_record.playerName[slot], "USED");
        } else {
            ServerPrint("Slot %d - UNASSIGNED\n", slot);
            if (slot < limit) free[count++] = slot;
        }
    }
    if (count == 0) {
        ServerPrint("GetRandomFreeSlot() [NumFreeSlots == 0]\n");
        ServerPrint("NO FREE SLOTS\n");
        return -1;
    }
    const int slot = free[std::rand() % count];
    ServerPrint("Slot = %d out of %d free slots\n", slot, count);
    return slot;
}

// Looks only at used slots, so a colour left behind in a freed slot is available again. Returns -1
// when every colour is held.
int RandomFreeColour() {
    int free[SERVER_GANG_COLOURS];
    int count = 0;
    for (int colour = 0; colour < SERVER_GANG_COLOURS; ++colour) {
        bool taken = false;
        for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot)
            taken |= g_server.m_record.slotUsed[slot] && g_server.m_record.gangColour[slot] == colour;
        if (!taken) free[count++] = colour;
    }
    return count ? free[std::rand() % count] : -1;
}

// A player's name from its static data: printable characters only (others
// become '_'), at most 15, "Player" when empty.
void CleanName(const char* raw, char out[SLOT_NAME_LENGTH]) {
    // The loop writes at most SLOT_NAME_LENGTH - 1 characters, so zeroing the field first
    // guarantees the terminator. It also keeps bytes of an earlier name out of the record sent to
    // players.
    std::memset(out, 0, SLOT_NAME_LENGTH);
    int length = 0;
    for (int i = 0; i < SLOT_NAME_LENGTH - 1 && raw && raw[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        out[length++] = c >= 32 && c < 127 ? char(c) : '_';
    }
    while (length > 0 && out[length - 1] == ' ') out[--length] = 0;
    // Tested after the trailing spaces are trimmed, so a name made only of spaces becomes "Player"
    // too, as does a null one.
    if (length == 0) std::snprintf(out, SLOT_NAME_LENGTH, "%s", "Player");
}

// The name being tested is already stored in its own slot; `except` keeps it from matching itself.
bool NameTaken(const char* name, int except) {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (slot != except && g_server.m_record.slotUsed[slot] &&
            std::strncmp(g_server.m_record.playerName[slot], name, SLOT_NAME_LENGTH) == 0)
            return true;
    }
    return false;
}

// "(n)" written at min(length, 12) until the name is unique.
void MakeNameUnique(char name[SLOT_NAME_LENGTH], int slot) {
    char base[SLOT_NAME_LENGTH];
    std::memcpy(base, name, SLOT_NAME_LENGTH);
    // Cutting at 12 leaves three characters for the suffix within the 15 allowed: "Constantinople"
    // becomes "Constantinop(1)".
    const size_t at = std::strlen(base) < 12 ? std::strlen(base) : 12;
    // Each try is built from the saved base, so suffixes do not pile up: with "Bob" taken,
    // "Bob(1)" is tried, then "Bob(2)".
    for (int counter = 1; NameTaken(name, slot) && counter < 1000; ++counter) {
        char candidate[32];
        std::snprintf(candidate, sizeof(candidate), "%.*s(%d)", int(at), base, counter);
        std::memset(name, 0, SLOT_NAME_LENGTH);
        // A candidate that is too long loses its end: "Constantinop(10)" has 16 characters, so the
        // closing bracket is dropped.
        std::memcpy(name, candidate, std::min(std::strlen(candidate), size_t(SLOT_NAME_LENGTH - 1)));
    }
}

// Sends the record to each used slot separately, because recipientSlot differs per player.
// Clearing the changed flag and stamping the time here covers both callers, ServerFrame and
// StartServerGame.
void SendPlayerTables() {
    PlayerGangPacket m{};
    m.id = ID_PLAYER_GANG;
    m.record = g_server.m_record;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        m.recipientSlot = slot;
        SendToPlayer(g_server.m_peer, &m, sizeof(m), g_server.m_playerIds[slot]);
    }
    g_server.m_bytesOut += int32_t(sizeof(m));
    g_server.m_tableChanged = 0;
    g_server.m_tableSentTime = netlib::GetTime();
}

// `target` matters only when toAll is false. The flag is 0 for the start of a match and 1 for a
// late joiner who must watch. Map and seed come from g_server, so they have to be chosen before
// this is called.
void SendStartGame(netlib::PlayerId target, bool toAll, uint8_t flag) {
    StartGamePacket m{};
    m.id = ID_START_GAME;
    CopyTextField(m.mapName, sizeof(m.mapName), "Map Name");
    m.mapIndex = g_server.m_mapIndex;
    m.seed = g_server.m_seed;
    m.startFlag = flag;
    if (toAll) {
        SendToAll(g_server.m_peer, &m, sizeof(m));
    } else {
        SendToPlayer(g_server.m_peer, &m, sizeof(m), target);
    }
    g_server.m_bytesOut += int32_t(sizeof(m));
}

void StartPendingSpectators(uint32_t now) {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_startPending[slot] || !g_server.m_record.slotUsed[slot]) continue;
        // The signed difference copes with the clock wrapping and with a join stamped after `now`:
        // 1000 - 1005 gives -5, which is below the delay, where an unsigned compare would see a
        // huge age and send at once.
        if (int32_t(now - g_server.m_joinTime[slot]) < int32_t(SERVER_SPECTATOR_START_DELAY_MS)) continue;
        ServerPrint("Sending StartGamePacket to client '%s' [FORCING SPECTATOR MODE]\n",
                    g_server.m_record.playerName[slot]);
        SendStartGame(g_server.m_playerIds[slot], false, 1);
        g_server.m_startPending[slot] = 0;
    }
}

// One ready player is enough, but an empty server does not count as ready; otherwise the lobby
// would start a match with nobody in it.
bool EveryoneReady() {
    int players = 0;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        if (!g_server.m_record.ready[slot]) return false;
        ++players;
    }
    return players > 0;
}

// Publishes the byte totals and restarts them once a window has passed. It is driven by
// ServerFrame, so a window closes on the first frame at or after kTrafficWindowMs.
void RollTraffic(uint32_t now) {
    if (now - g_server.m_trafficRollTime < uint32_t(kTrafficWindowMs)) return;
    g_server.m_trafficRollTime = now;
    g_server.m_bytesInLastSecond = g_server.m_bytesIn;
    g_server.m_bytesOutLastSecond = g_server.m_bytesOut;
    g_server.m_bytesIn = g_server.m_bytesOut = 0;
}

void ReceiveMessages() {
    char name[kClientStaticBytes + 1];
    while (netlib::Packet* packet = g_server.m_peer->Receive()) {
        // An empty packet has no first byte to read, so 255 is used as its id.
        const uint8_t id = packet->length ? packet->data[0] : 255;
        switch (id) {
            case netlib::ID_NEW_INCOMING_CONNECTION: {
                std::memset(name, 0, sizeof(name));
                // The buffer is cleared for each connection and one byte is held back from the
                // call, so the name stays terminated even if all 17 bytes are filled. A result of
                // 1 or less means nothing follows byte 0.
                const int got = g_server.m_peer->GetRemoteStaticData(packet->playerId, name, sizeof(name) - 1);
                // Byte 0 of the client's static data is zero; the name follows.
                ServerPlayerConnected(packet->playerId, got > 1 ? name + 1 : "");
                break;
            }
            case netlib::ID_DISCONNECTION_NOTIFICATION:
                ServerPlayerDisconnected(packet->playerId, true);
                break;
            case netlib::ID_CONNECTION_LOST:
                ServerPlayerDisconnected(packet->playerId, false);
                break;
            case netlib::ID_RECEIVED_STATIC_DATA:
            case netlib::ID_PONG:
                break;
            default:
                ServerHandleMessage(packet->data, packet->length, packet->playerId);
                break;
        }
        // Every case must reach this line, so leave the switch with break; a `continue` or
        // `return` inside it would skip giving the packet back.
        g_server.m_peer->DeallocatePacket(packet);
    }
}

}  // namespace

// Port 0 and the empty name left by the memset are requests to StartServer to choose its own. The
// default password makes ServerRconEnabled return false until it is replaced.
void DefaultServerSettings(ServerSettings* settings) {
    std::memset(settings, 0, sizeof(*settings));
    settings->port = 0;
    std::snprintf(settings->welcome, sizeof(settings->welcome), "%s", "Welcome to Brontax Online.");
    settings->maxPlayers = SERVER_PLAYER_SLOTS;
    std::snprintf(settings->rconPassword, sizeof(settings->rconPassword), "%s", SERVER_DEFAULT_RCON_PASSWORD);
}

// Reads pointsTarget from m_settings, so the settings must be stored first; zero or a negative
// target selects SERVER_POINTS_TARGET. It does not tell the peer anything, so connections are the
// caller's concern.
void ResetServerSlots() {
    for (int slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        FreeSlot(slot);
        g_server.m_record.gangColour[slot] = int8_t(GANG_COLOUR_NONE);
        g_server.m_record.gangLocked[slot] = 0;
        g_server.m_record.gangRank[slot] = 0;
    }
    g_server.m_record.pointsTarget =
        g_server.m_settings.pointsTarget > 0 ? g_server.m_settings.pointsTarget : SERVER_POINTS_TARGET;
    g_server.m_record.phase = PHASE_LOBBY;
    g_server.m_playerCount = 0;
    g_server.m_tableChanged = 1;
}

// An empty password and the built-in default both count as not configured.
bool ServerRconEnabled() {
    const char* password = g_server.m_settings.rconPassword;
    return password[0] != '\0' && std::strcmp(password, SERVER_DEFAULT_RCON_PASSWORD) != 0;
}

// The name starts at the fixed offset SERVER_WELCOME_LENGTH, however short the welcome text is.
// Needs an existing peer, which is why StartServer calls it after CreatePeer.
void ServerGiveStaticData() {
    if (!g_server.m_peer) return;
    char staticData[SERVER_STATIC_DATA_LENGTH] = {};
    std::memcpy(staticData, g_server.m_welcome, SERVER_WELCOME_LENGTH);
    std::memcpy(staticData + SERVER_WELCOME_LENGTH, g_server.m_name, SERVER_NAME_LENGTH);
    g_server.m_peer->SetStaticData(staticData, sizeof(staticData));
}

bool StartServer(const ServerSettings& settings) {
    // Stopping first keeps the old peer from being overwritten and leaked. The null reason means
    // that no notice is sent.
    if (g_server.m_peer) StopServer(nullptr);
    g_server.m_settings = settings;
    // An out-of-range limit becomes the full slot count, not the nearest bound: 0 opens every
    // slot, not one.
    if (g_server.m_settings.maxPlayers < 1 || g_server.m_settings.maxPlayers > SERVER_PLAYER_SLOTS)
        g_server.m_settings.maxPlayers = SERVER_PLAYER_SLOTS;
    ResetServerSlots();
    // Only the flags are cleared, so each kind of refusal can be logged again after a restart
    // while the total count carries on.
    std::memset(g_server.m_refusals.logged, 0, sizeof(g_server.m_refusals.logged));
    if (settings.name[0]) {
        std::snprintf(g_server.m_name, sizeof(g_server.m_name), "%s", settings.name);
    } else {
        std::snprintf(g_server.m_name, sizeof(g_server.m_name), "Brontax Online Server #%d", std::rand() % 10000 + 1);
    }
    std::snprintf(g_server.m_welcome, sizeof(g_server.m_welcome), "%s", settings.welcome);
    // A configured port is used as given. Otherwise one of SERVER_PORT_COUNT consecutive ports is
    // drawn, beginning at SERVER_FIRST_PORT.
    g_server.m_port = settings.port > 0 ? settings.port : std::rand() % SERVER_PORT_COUNT + SERVER_FIRST_PORT;
    ServerPrint("Server is using port %d...\n", g_server.m_port);
    g_server.m_peer = netlib::CreatePeer();
    if (!g_server.m_peer) return false;
    ServerGiveStaticData();
    const int players = g_server.m_settings.maxPlayers;
    // The peer is given eight more than maxPlayers; the player limit itself is applied by
    // RandomFreeSlot when a connection is reported.
    if (!g_server.m_peer->Startup(players + 8, players + 8, uint16_t(g_server.m_port), 1)) {
        delete g_server.m_peer;
        // The other functions take a non-null m_peer to mean that the server is running, so a
        // failed start must not leave one behind.
        g_server.m_peer = nullptr;
        return false;
    }
    if (!ServerRconEnabled())
        ServerPrint("Remote console disabled: set rcon_password to a password of your own to use it.\n");
    g_server.m_trafficRollTime = netlib::GetTime();
    return true;
}

void StopServer(const char* reason) {
    if (!g_server.m_peer) return;
    if (reason) {
        // Has to come before the shutdown, while there is still a peer to send through.
        ServerNotify(reason, kWhite, kNoticeLeft);
    }
    g_server.m_peer->Shutdown(SERVER_DISCONNECT_WAIT_MS);
    delete g_server.m_peer;
    g_server.m_peer = nullptr;
    ResetServerSlots();
}

// Messages are handled first, so joins and departures that have arrived already count in this
// frame's ready check and table.
void ServerFrame() {
    if (!g_server.m_peer) return;
    RollTraffic(netlib::GetTime());
    ReceiveMessages();
    // Read after the messages: a join handled above is stamped with a later time.
    const uint32_t now = netlib::GetTime();
    // StartServerGame moves the phase to playing, so this cannot fire again until the game returns
    // to the lobby.
    if (g_server.m_record.phase == PHASE_LOBBY && EveryoneReady()) StartServerGame();
    // The table first, so a player knows its slot before its start arrives.
    if (g_server.m_tableChanged || now - g_server.m_tableSentTime >= SERVER_TABLE_REFRESH_MS) SendPlayerTables();
    if (g_server.m_record.phase == PHASE_PLAYING) StartPendingSpectators(now);
}

// The number before each name is a running count, not the slot: players in slots 2 and 5 are
// listed as 1 and 2.
void PrintPlayerList() {
    const char* dashes = "-------------------------------\n";
    ServerPrint("%s", dashes);
    ServerPrint("Player List [%d | %d]\n", g_server.m_playerCount,
                g_server.m_peer ? g_server.m_peer->GetConnectionCount() : 0);
    ServerPrint("%s", dashes);
    int shown = 0;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        char dotted[16];
        netlib::AddressToDotted(g_server.m_playerIds[slot].binaryAddress, dotted);
        ServerPrint("%d. [%s] [%s:%i]\n", ++shown, g_server.m_record.playerName[slot], dotted,
                    int(g_server.m_playerIds[slot].port));
    }
    if (shown == 0) ServerPrint("Server is empty!\n");
}

// Free slots hold the unassigned id, so that value is turned away before the search. Returns -1
// when the id has no slot.
int ServerSlotOf(netlib::PlayerId id) {
    if (id == netlib::UNASSIGNED_PLAYER_ID) return -1;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (g_server.m_record.slotUsed[slot] && g_server.m_playerIds[slot] == id) return slot;
    }
    return -1;
}

void ServerPlayerConnected(netlib::PlayerId id, const char* staticName) {
    if (ServerSlotOf(id) >= 0) {
        ServerPrint("Player already exists.\n");
        return;
    }
    const int slot = RandomFreeSlot();
    // The colour is drawn before the slot is marked used. Otherwise the old colour still stored in
    // that slot would count as taken.
    const int colour = slot >= 0 ? RandomFreeColour() : -1;
    if (slot < 0 || colour < 0) {
        ServerPrint(slot < 0 ? "No player slots open, rejecting player!\n"
                             : "No player gang colors open, rejecting player!\n");
        // The refused player holds nothing: its connection is closed and no slot stays used.
        if (g_server.m_peer) g_server.m_peer->CloseConnection(id);
        return;
    }
    GameStateRecord& r = g_server.m_record;
    // Clears what the last holder left. It also zeroes slotUsed, so it must run before the next
    // line sets it.
    FreeSlot(slot);
    r.slotUsed[slot] = 1;
    r.gangColour[slot] = int8_t(colour);
    r.gangRank[slot] = 0;
    r.gangLocked[colour] = 0;
    CleanName(staticName, r.playerName[slot]);
    MakeNameUnique(r.playerName[slot], slot);
    g_server.m_playerIds[slot] = id;
    const bool playing = r.phase == PHASE_PLAYING;
    // A join during a match becomes a spectator and gets its start packet later, from
    // StartPendingSpectators; lobby players get theirs from StartServerGame.
    if (playing) {
        g_server.m_startPending[slot] = 1;
        g_server.m_joinTime[slot] = netlib::GetTime();
        r.spectator[slot] = 1;
    }
    ++g_server.m_playerCount;
    g_server.m_bytesIn += kEventBytes;
    // Only marks the table, so several joins handled in one frame can share one send.
    g_server.m_tableChanged = 1;
    char text[192];
    std::snprintf(text, sizeof(text), playing ? "%s has connected as a spectator" : "%s has connected",
                  r.playerName[slot]);
    ServerNotify(text, kWhite, kNoticeJoined);
}

void ServerPlayerDisconnected(netlib::PlayerId id, bool graceful) {
    const int slot = ServerSlotOf(id);
    // A client refused for lack of a slot or colour also ends here when it leaves, so
    // m_playerCount drops only for players it had counted.
    if (slot < 0) {
        ServerPrint("Player isn't in server!\n");
        return;
    }
    char name[SLOT_NAME_LENGTH];
    // FreeSlot wipes the stored name, and the notice below still needs it.
    std::memcpy(name, g_server.m_record.playerName[slot], sizeof(name));
    FreeSlot(slot);
    --g_server.m_playerCount;
    g_server.m_bytesIn += kEventBytes;
    g_server.m_tableChanged = 1;
    char text[192];
    std::snprintf(text, sizeof(text), graceful ? "%s has disconnected" : "%s has timed out", name);
    ServerNotify(text, kWhite, kNoticeLeft);
}

// Colour parts are expected in 0 to 1 and are cut down to whole bytes: 0.5 becomes 127. The fourth
// value is not sent. Without a peer the text is only printed.
void ServerNotify(const char* text, const float colour[4], uint8_t kind) {
    NotificationPacket m{};
    m.id = ID_NOTIFICATION;
    CopyTextField(m.text, sizeof(m.text), text);
    m.kind = kind;
    m.red = uint8_t(colour[0] * 255.0f);
    m.green = uint8_t(colour[1] * 255.0f);
    m.blue = uint8_t(colour[2] * 255.0f);
    if (g_server.m_peer) SendToAll(g_server.m_peer, &m, sizeof(m));
    g_server.m_bytesOut += int32_t(sizeof(m));
    ServerPrint("*%s*\n", m.text);
}

void ServerSay(const char* text) {
    ChatPacket m{};
    m.id = ID_CHAT;
    CopyTextField(m.text, sizeof(m.text), text);
    // Stands in the sender field where a player's slot would go.
    m.senderSlot = CHAT_SENDER_SERVER;
    if (g_server.m_peer) SendToAll(g_server.m_peer, &m, sizeof(m));
    g_server.m_bytesOut += int32_t(sizeof(m));
    ServerPrint("(CHAT) %s\n", m.text);
}

// Picks the seed and map, announces the match and then runs the game hook. The order matters: both
// packets are built from values in g_server that are set further up.
void StartServerGame() {
    g_server.m_seed = std::rand() % 65000;
    int votes[SERVER_MAP_COUNT] = {};
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        const int32_t vote = g_server.m_vote[slot];
        if (g_server.m_record.slotUsed[slot] && vote >= 0 && vote < SERVER_MAP_COUNT) ++votes[vote];
    }
    int winner = -1;
    for (int map = 0; map < 3; ++map) {
        // With >=, the later map wins a tie: votes of {2, 2, 0, 0} choose map 1.
        if (votes[map] > 0 && (winner < 0 || votes[map] >= votes[winner])) winner = map;
    }
    if (winner < 0) winner = std::rand() % SERVER_MAP_COUNT;
    g_server.m_mapIndex = winner;
    ServerPrint("Votes = {");
    for (int map = 0; map < SERVER_MAP_COUNT; ++map) ServerPrint(" %d", votes[map]);
    ServerPrint(" } Winner = %d [%s]\n", winner, ServerMapNames[winner]);
    g_server.m_record.phase = PHASE_PLAYING;
    // The table that says "playing" goes out before the start, on the same ordered channel.
    SendPlayerTables();
    SendStartGame(netlib::UNASSIGNED_PLAYER_ID, true, 0);
    ServerPrint("Starting Game...\n");
    ServerPrint("Random map seed (%d)...\n", g_server.m_seed);
    // Reseeds with the seed just sent to the clients. It follows the random draws above and
    // precedes the hook, so rand() calls made in gameStarted begin from a state fixed by that
    // seed.
    std::srand(unsigned(g_server.m_seed));
    if (g_serverGameHooks.gameStarted) g_serverGameHooks.gameStarted();
}

// Announces the result and takes the record back to the lobby without dropping anyone: slots, ids
// and names stay.
void ServerGameOver(const char* text) {
    GameOverPacket m{};
    m.id = ID_GAME_OVER;
    CopyTextField(m.text, sizeof(m.text), text);
    if (g_server.m_peer) SendToAll(g_server.m_peer, &m, sizeof(m));
    g_server.m_bytesOut += int32_t(sizeof(m));
    ServerPrint("Sent end game packet to all clients...\n");
    GameStateRecord& r = g_server.m_record;
    r.phase = PHASE_LOBBY;
    for (int slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        // Gang colours are 0 .. 6: the slots that take players are the ones that get one.
        r.gangColour[slot] = slot < SERVER_GANG_COLOURS ? int8_t(slot) : int8_t(GANG_COLOUR_NONE);
        r.gangRank[slot] = 0;
        r.gangLocked[slot] = 0;
        // Players still marked ready would make the next ServerFrame start another match at once.
        r.ready[slot] = 0;
        r.spectator[slot] = 0;
        g_server.m_controlledActor[slot] = -1;
        g_server.m_slotVehicle[slot] = -1;
        // Cancels starts still waiting for late joiners, who are now in the lobby like the rest.
        g_server.m_startPending[slot] = 0;
    }
    // Clients learn of the lobby phase from the table that ServerFrame sends next.
    g_server.m_tableChanged = 1;
}
