// The game server: up to seven player slots, the lobby (gang colours, ranks,
// locks, map votes, ready flags), chat relay, the remote console and the start
// of a game. It holds no drawing, window, sound or input: the dedicated
// server's loop (game/dedicated_server.cpp) calls ServerFrame at a fixed rate.
// Every time here is the network library's millisecond clock.
#pragma once

#include <cstdint>

#include "net/game_state_record.h"
#include "net/refusal_log.h"
#include "platform/netlib/peer.h"

constexpr int SERVER_PLAYER_SLOTS = 7;  // slots 0 .. 6 take players
constexpr int SERVER_GANG_COLOURS = 7;  // gang colour indices 0 .. 6
constexpr uint8_t GANG_COLOUR_NONE = 255;
constexpr int SERVER_WELCOME_LENGTH = 128;
constexpr int SERVER_NAME_LENGTH = 32;
constexpr int SERVER_STATIC_DATA_LENGTH = SERVER_WELCOME_LENGTH + SERVER_NAME_LENGTH;
constexpr int SERVER_FIRST_PORT = 5123;
constexpr int SERVER_PORT_COUNT = 10;
constexpr int32_t SERVER_POINTS_TARGET = 15000;
constexpr uint32_t SERVER_SPECTATOR_START_DELAY_MS = 1500;
constexpr uint32_t SERVER_TABLE_REFRESH_MS = 1000;
constexpr unsigned SERVER_DISCONNECT_WAIT_MS = 300;
constexpr int SERVER_RCON_PASSWORD_LENGTH = 16;
constexpr const char* SERVER_DEFAULT_RCON_PASSWORD = "tsarvomik";
constexpr int SERVER_MAP_COUNT = 4;
constexpr int SERVER_VOTE_LAST = 6;  // votes 0 .. 6; 255 is none

// What the host chooses; the defaults are the game's own values.
struct ServerSettings {
    int32_t port;                                    // 0: drawn from 5123 .. 5132
    char name[SERVER_NAME_LENGTH];                   // "": "Brontax Online Server #<1..10000>"
    char welcome[SERVER_WELCOME_LENGTH];             // "Welcome to Brontax Online."
    int32_t maxPlayers;                              // 1 .. 7
    char rconPassword[SERVER_RCON_PASSWORD_LENGTH];  // the built-in one refuses every remote command
    int32_t pointsTarget;                            // 0: 15000; the score that ends a game
};

class CServer {
public:
    ServerSettings m_settings;
    GameStateRecord m_record;
    netlib::PlayerId m_playerIds[PROTOCOL_SLOTS];
    float m_slotCamera[PROTOCOL_SLOTS][3];
    float m_slotViewB[PROTOCOL_SLOTS];
    uint8_t m_slotControls[PROTOCOL_SLOTS];
    int32_t m_frameRate[PROTOCOL_SLOTS];
    int32_t m_controlledActor[PROTOCOL_SLOTS];
    int32_t m_slotVehicle[PROTOCOL_SLOTS];
    int32_t m_vote[PROTOCOL_SLOTS];
    uint8_t m_startPending[PROTOCOL_SLOTS];
    uint32_t m_joinTime[PROTOCOL_SLOTS];
    netlib::Peer* m_peer;
    char m_welcome[SERVER_WELCOME_LENGTH];
    char m_name[SERVER_NAME_LENGTH];
    int32_t m_port;
    int32_t m_playerCount;
    int32_t m_seed;
    int32_t m_mapIndex;
    uint8_t m_tableChanged;  // the players' table goes out on the next frame
    uint32_t m_tableSentTime;
    uint32_t m_trafficRollTime;
    int32_t m_bytesIn, m_bytesOut, m_bytesInLastSecond, m_bytesOutLastSecond;
    RefusalLog m_refusals;
};

extern CServer g_server;

// The shared game the server runs (net/server_game*.cpp, on the simulation's
// floor): the dedicated server installs it, so the slots and the lobby here
// need no world. Unset hooks: no world is spawned and game messages are refused.
struct ServerGameHooks {
    void (*gameStarted)();  // after the start message went out
    // A checked sender's game message (orders, controls, territory claims); false
    // when the id is not one the game runs.
    bool (*gameMessage)(int slot, int id, const uint8_t* data, uint32_t length, netlib::PlayerId sender);
    void (*printScores)();  // the console's `scores`: each player's gang as the server holds it
};
extern ServerGameHooks g_serverGameHooks;

// The map names of the vote and the start message.
extern const char* const ServerMapNames[SERVER_MAP_COUNT];

// Default settings: port drawn, generated name, the welcome text, seven players,
// the built-in remote-console password.
void DefaultServerSettings(ServerSettings* settings);

// Every slot free, the points target 15000, the lobby phase.
void ResetServerSlots();
// Makes the peer with the settings and opens the port ("Server is using port %d...").
bool StartServer(const ServerSettings& settings);
// Gives the library the welcome text and the name (160 bytes) as the server's static data.
void ServerGiveStaticData();
// Tells the players the server stops, disconnects them (300 ms) and deletes the peer.
void StopServer(const char* reason);
// One server frame: the received messages, the spectators' delayed start, the
// players' table, the start of a game once every player is ready, the byte window.
void ServerFrame();
void PrintPlayerList();

// Connection events and received messages, as the frame dispatches them.
void ServerPlayerConnected(netlib::PlayerId id, const char* staticName);
void ServerPlayerDisconnected(netlib::PlayerId id, bool graceful);
void ServerHandleMessage(const uint8_t* data, uint32_t length, netlib::PlayerId sender);

// The slot of a connected player, or -1.
int ServerSlotOf(netlib::PlayerId id);
// A notification (message 51) to all, also printed "*%s*".
void ServerNotify(const char* text, const float colour[4], uint8_t kind);
// The chat relay's and the console's "say": message 48 from the server itself.
void ServerSay(const char* text);
// Seed, vote count, message 52 to all, "Starting Game...".
void StartServerGame();
// Message 60 with the text to all, then the lobby again: every used slot is the
// boss of its own gang (colour = slot), nobody ready, locked, spectating or
// controlling an actor. "Sent end game packet to all clients...".
void ServerGameOver(const char* text);
// Logs a refused message once per id and reason, with the sender's address.
void ServerRefuse(int id, RefusalReason reason, netlib::PlayerId sender, const char* why);
// Whether the remote-console password may be used: set and not the built-in one.
bool ServerRconEnabled();
