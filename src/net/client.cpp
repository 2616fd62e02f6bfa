#include "net/client.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"

CClient g_client{};

namespace {

void ResetClientState() {
    g_client.m_state = 0;
    std::memset(g_client.m_serverAddress, 0, sizeof(g_client.m_serverAddress));
}

}  // namespace

void ClientInit() {
    WriteLog("CClient::[Initializing RakNet Client...]");
    delete g_client.m_peer;
    g_client.m_peer = netlib::CreatePeer();
    std::memset(g_client.m_staticData, 0, sizeof(g_client.m_staticData));
    std::snprintf(g_client.m_staticData, sizeof(g_client.m_staticData), "%s", "Player Name");
    if (g_client.m_peer) {
        g_client.m_peer->SetStaticData(g_client.m_staticData, sizeof(g_client.m_staticData));
    } else {
        WriteLog("CClient::[ERROR: Unable to create the network client]");
    }
    WriteLog("CClient::[Completed Initializing RakNet Client...]");
}

void ClientReceive() {
    if (!g_client.m_peer) return;
    while (netlib::Packet* packet = g_client.m_peer->Receive()) {
        ++g_client.m_packetsHandled;
        g_client.m_peer->DeallocatePacket(packet);
    }
}

void ClientDisconnect() {
    if (!g_engineCore.m_logging || !g_client.m_peer) return;
    if (g_client.m_peer->IsConnected()) {
        ConsolePrint(&g_engineCore.m_console, "<CClient> Disconnecting from %s", g_client.m_serverAddress);
        g_client.m_peer->Disconnect(CLIENT_DISCONNECT_WAIT_MS);
    }
    ResetClientState();
}

void DeleteClientPeer() {
    WriteLog("CClient::[Deleting RakNet Client...]");
    delete g_client.m_peer;
    g_client.m_peer = nullptr;
}

void MasterClient::Update() {}

void MasterClient::Disconnect() {}

void MasterClient::Destroy() {}
