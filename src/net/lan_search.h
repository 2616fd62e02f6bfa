// The search for game servers on the local network: an unconnected ping to
// the broadcast address on each port a server may use, and one server row per
// answer. The same rows hold the server browser's internet list.
#pragma once

#include <cstdint>

#include "platform/netlib/peer.h"

constexpr int LAN_SERVER_ROWS = 200;
constexpr int LAN_FIRST_PORT = 5123;
constexpr int LAN_LAST_PORT = 5132;

struct LanServerEntry {
    char name[32];
    char address[128];  // dotted address text
    int32_t port;       // 5123 after a reset
    int32_t ping;       // ms from ping to reply; 9999 after a reset
    int32_t reserved;
    int32_t players;   // 0 for a LAN row
    int32_t found;     // 1 for a row made from a reply
    double foundTime;  // engine-timer ms of the reply
};

extern LanServerEntry LanServers[LAN_SERVER_ROWS];
extern int32_t LanServerCount;

// Where the search pings: the broadcast address and the port range.
// Defaults "255.255.255.255" and 5123 to 5132; BX_LAN_BROADCAST and
// BX_LAN_PORTS ("first-last") replace them when the search settings load.
struct LanSearchSettings {
    char broadcastAddress[64];
    int32_t firstPort;
    int32_t lastPort;
};
extern LanSearchSettings LanSearch;

// Reads BX_LAN_BROADCAST and BX_LAN_PORTS; a malformed value is logged and
// the default kept.
void LoadLanSearchSettings();

// Empties all 200 rows: name and address " ", port 5123, ping 9999, the rest 0.
void ResetLanServerRows();

// Pings every port of the range on the broadcast address, asking only peers
// that accept connections to answer, then empties the rows.
void SearchLanServers(netlib::Peer* peer);

// One answer (the library's pong) becomes the next row while rows are free.
// Returns whether a row was added; a malformed answer is logged and dropped.
bool HandleLanServerReply(const netlib::Packet* packet);
