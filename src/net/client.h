// The game client: one connection to one game server over the network library,
// created at start-up, drained once per frame and disconnected at shutdown. It
// mirrors the server's game-state record, reads the server's messages and sends
// the lobby, game, status, chat and remote-console messages.
#pragma once

#include <cstdint>

#include "net/game_state_record.h"
#include "net/master_client.h"
#include "net/refusal_log.h"
#include "platform/netlib/peer.h"

constexpr int CLIENT_STATIC_DATA_LENGTH = 17;
constexpr unsigned CLIENT_DISCONNECT_WAIT_MS = 300;
constexpr int CLIENT_STATE_IN_GAME = 3;
constexpr double CLIENT_SILENCE_LIMIT_MS = 25000.0;
constexpr double CLIENT_SILENCE_WARNING_GAP_MS = 1000.0;
constexpr double CLIENT_STATISTICS_MS = 400.0;
constexpr double CLIENT_TRAFFIC_WINDOW_MS = 1000.0;
constexpr double CLIENT_GAME_SEND_MS = 140.0;
constexpr double CLIENT_STATUS_SEND_MS = 1000.0;
constexpr double CLIENT_RETRY_GAP_MS = 2000.0;
constexpr int CLIENT_CONNECT_ATTEMPTS = 3;  // a refused or unanswered join gives up after these
constexpr int CLIENT_WELCOME_LENGTH = 128;
constexpr int CLIENT_SERVER_NAME_LENGTH = 32;

class CConsole;

// The lobby choices the client sends in its lobby message.
struct LobbyChoices {
    uint8_t gangType;         // 0 .. 2
    uint8_t lock;             // 1: the boss locks the gang
    uint8_t ready;            // 1: ready to start
    uint8_t requestedColour;  // 0 .. 6, 255 none
};

class CClient {
public:
    // True while the network library reports a connection; no peer counts as offline.
    bool IsConnected() const { return m_peer && m_peer->IsConnected(); }

    GameStateRecord m_record;                      // the server's record, as last received
    netlib::Peer* m_peer;                          // owned; deleted by DeleteClientPeer
    char m_staticData[CLIENT_STATIC_DATA_LENGTH];  // byte 0 zero, the player name, byte 16 zero
    int32_t m_state;                               // CLIENT_STATE_IN_GAME once a game started
    char m_serverAddress[32];                      // "%s:%i"
    char m_serverName[CLIENT_SERVER_NAME_LENGTH];
    char m_welcome[CLIENT_WELCOME_LENGTH];
    char m_joinHost[64];  // where the last join went, for its retries
    uint16_t m_joinPort;
    uint8_t m_joining;  // 1 from a join until the server accepts it or it is given up
    int32_t m_connectAttempts;
    uint32_t m_packetsHandled;
    double m_connectTime;
    double m_joinTime;         // the join's first connection attempt
    double m_startTime;        // the start message's arrival
    uint8_t m_firstGameFrame;  // 1 from the start message until the next frame logs how long the way took
    double m_lastPacketTime;
    double m_lastSilenceWarning;
    double m_lastStatistics;
    netlib::Statistics m_statistics;
    uint8_t m_statisticsValid;
    double m_lastGameSend;
    double m_lastStatusSend;
    double m_trafficRollTime;
    int32_t m_bytesIn, m_bytesOut, m_bytesInLastSecond, m_bytesOutLastSecond;
    int32_t m_gameSeed;
    int32_t m_gameMap;
    uint8_t m_tableReceived;
    LobbyChoices m_lobby;
    RefusalLog m_refusals;
    // The running game's mirror of the players (messages 54 and 56).
    float m_slotCamera[PROTOCOL_SLOTS][3];
    uint32_t m_slotViewA[PROTOCOL_SLOTS];
    float m_slotViewB[PROTOCOL_SLOTS];
    uint8_t m_slotControls[PROTOCOL_SLOTS];
    int32_t m_slotActor[PROTOCOL_SLOTS];    // -1 none
    int32_t m_slotVehicle[PROTOCOL_SLOTS];  // -1 none
    uint8_t m_slotSeat[PROTOCOL_SLOTS];     // 255 none
    int32_t m_slotScore[PROTOCOL_SLOTS];    // the slot's gang's score and respect (56)
    int32_t m_slotRespect[PROTOCOL_SLOTS];
    int32_t m_playerUpdateTail;
    char m_gameOverText[128];  // the last game over's text, shown by the result window
    uint8_t m_gameWon;         // 1 when that game over was the local gang's win
};

extern CClient g_client;

// The started game's map index; -1 before a start.
extern int32_t StartedGameMap;

// Creates the client's peer and gives it the client's static data.
void ClientInit();
// Puts a player name into the static data: printable characters only, at most
// 15, "Player" for an empty one.
void ClientSetPlayerName(const char* name);
// Starts a connection ("<CClient> Attempting connection to [%s:%i]...").
void ConnectToServer(const char* host, uint16_t port);
// Connects again when 2000 ms passed since the last attempt and no connection stands.
void RetryConnection(const char* host, uint16_t port);
// The per-frame loop: silence limit, statistics, byte window, periodic sends and
// every waiting message.
void ClientReceive();
// Handles one received message (the receive loop's dispatch; also the fuzz entry).
void ClientHandleMessage(const uint8_t* data, uint32_t length, netlib::PlayerId sender);
// Disconnects from the game server, waiting at most 300 ms, and resets the client state.
void ClientDisconnect();
// Every slot free, phase none, votes none.
void ResetClientState();
// Logs the deletion and destroys the peer.
void DeleteClientPeer();
// The local player's gang colour (0 .. 6), or -1 while its slot or colour is unknown.
int32_t ClientLocalGangColour();
float GetIncomingKBPerSecond();
float GetOutgoingKBPerSecond();

// Senders; each does nothing without a connection.
void SendClientLobbyPacket();
void SendClientGamePacket();
void SendClientStatusPacket();
// Message 81 while the player steers a gangster and the chat line is closed: the
// mouse buttons, the camera's yaw and the keys that changed since the last one
// (the server reads the use key E from it); nothing when nothing changed.
void SendControlInputPacket();
void SendChatMessage(const char* text);
void SendRemoteConsoleCommand(const char* command);
// Message 82: an order of `kind` to the point (x, z) for the gang's gangsters
// whose bits are set in `selection` (bit i: member row i), against the actor
// `target` for an attack. Nothing while not connected.
// Asks the server to show a line of the local gang's gangster (71); the text is cut to 63 characters.
void SendActorSpeakRequest(const char* text, int32_t actorIndex, uint8_t value);
void SendClientOrderPacket(int32_t kind, float x, float z, int32_t target, uint32_t selection, int32_t valueA,
                           int32_t valueB);
// The console's "gang_order <kind> <x> <z> <selection> [target]".
void RunGangOrderCommand(CConsole* console, const char* rest);
