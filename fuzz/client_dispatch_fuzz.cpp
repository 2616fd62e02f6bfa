// The game client's reading of a server's messages: the input is cut into
// messages at each length byte (one byte of length, then that many bytes) and
// each is handed to the client's dispatch as the receive loop does.
#include <vector>

#include "fuzz_support.h"
#include "net/client.h"
#include "world/gang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    ResetClientState();
    // The byte window's counters, which the receive loop zeroes every second.
    g_client.m_bytesIn = g_client.m_bytesOut = 0;
    PLAYER_GANG = -1;
    const netlib::PlayerId server{0x0100007fu, 5123};
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at] == 255 && size - at > 2 ? size_t(data[at + 1]) * 256 + data[at + 2] : data[at];
        at += data[at] == 255 && size - at > 2 ? 3 : 1;
        const size_t take = length < size - at ? length : size - at;
        // A heap copy of exactly the received length, so a read past the end is caught.
        std::vector<uint8_t> message(data + at, data + at + take);
        ClientHandleMessage(message.data(), uint32_t(message.size()), server);
        at += take;
    }
    if (ClientLocalGangColour() < -1 || ClientLocalGangColour() > 6) __builtin_trap();
    return 0;
}
