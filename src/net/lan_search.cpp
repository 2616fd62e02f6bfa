/*
 * Finds game servers on the local network by pinging a range of ports and turning the answers into
 * rows. Environment settings take effect only for searches made after they are loaded. A search
 * just sends and clears; answers are handled later, one packet per call, and fill the shared rows
 * from index 0 up. LanServerCount is both the number of filled rows and the index of the next free
 * one.
 */
#include "net/lan_search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "platform/netlib/message_ids.h"

LanServerEntry LanServers[LAN_SERVER_ROWS];
int32_t LanServerCount = 0;
LanSearchSettings LanSearch = {"255.255.255.255", LAN_FIRST_PORT, LAN_LAST_PORT};

void LoadLanSearchSettings() {
    if (const char* address = std::getenv("BX_LAN_BROADCAST")) {
        // At most 63 characters fit beside the terminator; a longer address is refused, because
        // cutting it would give a different address.
        if (address[0] != '\0' && std::strlen(address) < sizeof(LanSearch.broadcastAddress)) {
            std::snprintf(LanSearch.broadcastAddress, sizeof(LanSearch.broadcastAddress), "%s", address);
        } else {
            WriteLog("CClient::[BX_LAN_BROADCAST '%s' ignored: empty or too long]", address);
        }
    }
    if (const char* ports = std::getenv("BX_LAN_PORTS")) {
        int first = 0, last = 0;
        char extra = 0;
        // The %c catches leftover text: "5123-5132" converts two items and passes, "5123-5132x"
        // converts three and is refused.
        if (std::sscanf(ports, "%d-%d%c", &first, &last, &extra) == 2 && first >= 1 && first <= last && last <= 65535) {
            LanSearch.firstPort = first;
            LanSearch.lastPort = last;
        } else {
            WriteLog("CClient::[BX_LAN_PORTS '%s' ignored: expected first-last within 1-65535]", ports);
        }
    }
}

void ResetLanServerRows() {
    for (LanServerEntry& row : LanServers) {
        std::memset(&row, 0, sizeof(row));
        std::strcpy(row.name, " ");
        std::strcpy(row.address, " ");
        row.port = LAN_FIRST_PORT;
        row.ping = 9999;
    }
    LanServerCount = 0;
}

void SearchLanServers(netlib::Peer* peer) {
    ConsolePrint(&g_engineCore.m_console, "<CClient> Broadcasting, searching for local LAN games...");
    if (peer) {
        for (int32_t port = LanSearch.firstPort; port <= LanSearch.lastPort; ++port) {
            peer->Ping(LanSearch.broadcastAddress, static_cast<uint16_t>(port), true);
        }
    }
    ResetLanServerRows();
}

bool HandleLanServerReply(const netlib::Packet* packet) {
    // Five bytes are the id and the four copied into elapsed below; the length test keeps that
    // copy inside the packet.
    if (!packet || packet->length < 5 || packet->data[0] != netlib::ID_PONG) {
        WriteLog("CClient::[Dropped a LAN reply of %u bytes: it needs the id and a 4-byte time]",
                 packet ? packet->length : 0u);
        return false;
    }
    if (LanServerCount >= LAN_SERVER_ROWS) return false;
    uint32_t elapsed = 0;
    // Copied bytewise because the time starts at offset 1, which is not aligned for a uint32_t.
    std::memcpy(&elapsed, packet->data + 1, sizeof(elapsed));
    char dotted[16];
    netlib::AddressToDotted(packet->playerId.binaryAddress, dotted);
    ConsolePrint(&g_engineCore.m_console, "<CClient> LAN Server found! %s:%i with time %i milliseconds", dotted,
                 static_cast<int>(packet->playerId.port), static_cast<int>(elapsed));
    LanServerEntry& row = LanServers[LanServerCount];
    std::snprintf(row.address, sizeof(row.address), "%s", dotted);
    std::strcpy(row.name, "Server Name");
    row.port = packet->playerId.port;
    row.ping = static_cast<int32_t>(elapsed);
    row.players = 0;
    row.found = 1;
    row.foundTime = GetEngineTime(&g_engineCore);
    ++LanServerCount;
    return true;
}
