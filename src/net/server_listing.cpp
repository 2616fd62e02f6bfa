/*
 * Takes a dedicated server's listing through its stages with one shared MasterClient: find the
 * master's address, connect, then keep the server's own record current. UpdateServerListing
 * returns at the first stage that is not complete and tries it again on a later frame, so the
 * record is set only once a connection exists. DelistServer ends the same client's life: it
 * announces the removal, gives it time to leave, then shuts down and frees the peer.
 */
#include "net/server_listing.h"

#include <chrono>
#include <thread>

#include "net/server.h"
#include "net/server_output.h"
#include "net/web_services.h"
#include "platform/netlib/net_time.h"

uint8_t ServerListingWanted = 0;
MasterClient g_serverMaster;

namespace {

WebFetch s_addressFetch;

void PrintLine(const char* text) { ServerPrint("%s\n", text); }

// The record the master shows in the server finder.
void SetServerListingRules(MasterClient* m) {
    SetOwnServerRule(m, "Game name", g_server.m_name, 0);
    SetOwnServerRule(m, "Game type", "Conquest", 0);
    SetOwnServerRule(m, "Players", nullptr, g_server.m_playerCount);
    SetOwnServerRule(m, "Status", nullptr, g_server.m_record.phase);
    SetOwnServerRule(m, "GamePort", nullptr, g_server.m_port);
}

}  // namespace

void UpdateServerListing() {
    if (!ServerListingWanted || !g_server.m_peer) return;
    MasterClient* m = &g_serverMaster;
    // A null print callback marks a client that has not been initialised yet.
    if (!m->print) MasterInit(m, PrintLine);
    const double now = double(netlib::GetTime());
    if (!m->addressKnown) {
        m->addressKnown = ResolveMasterServer(&s_addressFetch, now, m->address, sizeof(m->address), PrintLine) ? 1 : 0;
        if (!m->addressKnown) return;
    }
    if (!IsConnectedToMaster(m)) {
        MasterProcessPackets(m, now, nullptr);
        if (now - m->lastConnectAttempt < MASTER_CONNECT_GAP_MS) return;
        // Stamped before the attempt, so a failed one also waits MASTER_CONNECT_GAP_MS.
        m->lastConnectAttempt = now;
        PrintLine(MasterConnect(m, m->address) ? "Connecting to Master Server..."
                                               : "Unable to connect to Master Server...");
        return;
    }
    m->listingWanted = 1;
    m->ownGamePort = uint16_t(g_server.m_port);
    SetServerListingRules(m);
    MasterProcessPackets(m, now, nullptr);
}

void DelistServer() {
    MasterClient* m = &g_serverMaster;
    if (!m->peer) return;
    if (m->addressKnown && IsConnectedToMaster(m)) {
        ServerPrint("Delisting server @ Master Server\n");
        SendDelist(m);
        MasterProcessPackets(m, double(netlib::GetTime()), nullptr);
        // Without this pause the shutdown below could close the peer before the delisting has gone
        // out.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    MasterShutdown(m);
    delete m->peer;
    // Cleared so that a second call returns at the first check.
    m->peer = nullptr;
}
