// A dedicated server's listing at the master server: the master's address from
// the web page, a connection, the server's own record ("Game name", "Game type",
// "Players", "Status", "GamePort") sent whenever it changes, and the delisting
// when the server shuts down. Off unless the start-up file says "master 1".
#pragma once

#include <cstdint>

#include "net/master_client.h"

extern uint8_t ServerListingWanted;  // "master 1" in the start-up file
extern MasterClient g_serverMaster;

// Called once per server frame: resolves, connects, keeps the record current.
void UpdateServerListing();
// Shutdown: delists, waits briefly for the master to hear it, closes the peer.
void DelistServer();
