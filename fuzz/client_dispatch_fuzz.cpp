// The game client's reading of a server's messages: the input is cut into
// length-framed messages and each is handed to the client's dispatch as the
// receive loop does.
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
    FuzzEachFramedMessage(
        data, size, [&](const uint8_t* message, uint32_t length) { ClientHandleMessage(message, length, server); });
    if (ClientLocalGangColour() < -1 || ClientLocalGangColour() > 6) __builtin_trap();
    return 0;
}
