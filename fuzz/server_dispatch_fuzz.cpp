// The game server's reading of client messages: two players connected, then
// the input split at its first byte into a message from the first player and
// the rest from a stranger without a slot; the server's own frame runs after.
#include <vector>

#include "fuzz_support.h"
#include "net/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    DefaultServerSettings(&g_server.m_settings);
    std::snprintf(g_server.m_settings.rconPassword, sizeof(g_server.m_settings.rconPassword), "%s", "fuzzpass");
    ResetServerSlots();
    // The byte window's counters, which the server's frame zeroes every second.
    g_server.m_bytesIn = g_server.m_bytesOut = 0;
    const netlib::PlayerId player{0x0100007fu, 4000}, other{0x0100007fu, 4001}, stranger{0x0200007fu, 4002};
    ServerPlayerConnected(player, "Fuzzer");
    ServerPlayerConnected(other, "Fuzzer");  // the same name is made unique
    if (size == 0) return 0;
    const size_t split = data[0] < size ? data[0] : size - 1;
    // Heap copies of exactly the received lengths, so a read past the end is caught.
    std::vector<uint8_t> first(data + 1, data + 1 + split), second(data + 1 + split, data + size);
    ServerHandleMessage(first.data(), uint32_t(first.size()), player);
    ServerHandleMessage(second.data(), uint32_t(second.size()), stranger);
    ServerHandleMessage(second.data(), uint32_t(second.size()), other);
    if (g_server.m_record.phase == PHASE_LOBBY) StartServerGame();
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        const GameStateRecord& r = g_server.m_record;
        if (r.slotUsed[slot] && (r.gangColour[slot] < 0 || r.gangColour[slot] >= SERVER_GANG_COLOURS)) __builtin_trap();
    }
    ServerPlayerDisconnected(player, true);
    ServerPlayerDisconnected(other, false);
    return 0;
}
