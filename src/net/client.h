// The game client: one connection to one game server over the network library,
// created at start-up, drained once per frame and disconnected at shutdown.
#pragma once

#include <cstdint>

#include "platform/netlib/peer.h"

constexpr int CLIENT_STATIC_DATA_LENGTH = 17;
constexpr unsigned CLIENT_DISCONNECT_WAIT_MS = 300;
constexpr int CLIENT_STATE_IN_GAME = 3;

class CClient {
public:
    // True while the network library reports a connection; no peer counts as offline.
    bool IsConnected() const { return m_peer && m_peer->IsConnected(); }

    netlib::Peer* m_peer;                          // owned; deleted by DeleteClientPeer
    char m_staticData[CLIENT_STATIC_DATA_LENGTH];  // the player name the server reads
    int32_t m_state;                               // CLIENT_STATE_IN_GAME while playing
    char m_serverAddress[32];
    uint32_t m_packetsHandled;
};

extern CClient g_client;

// Creates the client's peer and gives it the client's static data.
void ClientInit();
// Takes every waiting message from the peer and hands it back.
void ClientReceive();
// Disconnects from the game server, waiting at most 300 ms, and resets the client state.
void ClientDisconnect();
// Logs the deletion and destroys the peer.
void DeleteClientPeer();

// The master-server client: the lobby connection.
class MasterClient {
public:
    static void Update();
    static void Disconnect();
    static void Destroy();
};
