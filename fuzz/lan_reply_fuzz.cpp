// The LAN-search reply: the first six bytes are the sender's address and port,
// the rest the datagram, read as the network library's ping and pong and handed
// to the server list as a received reply until the list is full.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "net/lan_search.h"
#include "platform/netlib/peer.h"
#include "platform/netlib/ping_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (size < 6) return 0;
    ResetLanServerRows();
    LanServerCount = 0;
    netlib::Packet packet{};
    std::memcpy(&packet.playerId.binaryAddress, data, 4);
    std::memcpy(&packet.playerId.port, data + 4, 2);
    packet.playerIndex = -1;
    std::vector<uint8_t> bytes(data + 6, data + size);  // a heap copy of exactly the received length
    packet.length = uint32_t(bytes.size());
    packet.bitSize = packet.length * 8;
    packet.data = bytes.data();

    uint32_t time = 0;
    bool onlyIfAccepting = false;
    netlib::ParsePing(packet.data, packet.length, &time, &onlyIfAccepting);
    netlib::ParsePong(packet.data, packet.length, &time);
    for (int reply = 0; reply <= LAN_SERVER_ROWS; ++reply) {
        bool added = HandleLanServerReply(&packet);
        if (added && LanServerCount > LAN_SERVER_ROWS) __builtin_trap();
        if (!added) break;
    }
    for (int row = 0; row < LanServerCount; ++row) {
        if (std::memchr(LanServers[row].address, 0, sizeof(LanServers[row].address)) == nullptr) __builtin_trap();
    }
    return 0;
}
