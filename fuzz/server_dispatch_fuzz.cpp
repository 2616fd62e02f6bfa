// The game server's reading of client messages: two players connected, then
// the input split at its first byte into a message from the first player in
// the lobby and the rest. The game then starts (the server's game installed: the
// city of the map and seed, the gangs spawned), and the rest, cut into framed
// messages, goes to the running game from the first player, a stranger without
// a slot and the second player in turn; the server's game frame runs after.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "net/server.h"
#include "net/server_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    static const bool installed = (InstallServerGame(), true);
    (void)installed;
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
    std::vector<uint8_t> first(data + 1, data + 1 + split);
    ServerHandleMessage(first.data(), uint32_t(first.size()), player);
    // The same seed every time: the same city and spawn for the same input.
    std::srand(1);
    if (g_server.m_record.phase == PHASE_LOBBY) StartServerGame();
    const netlib::PlayerId senders[3] = {player, stranger, other};
    int turn = 0;
    FuzzEachFramedMessage(data + 1 + split, size - 1 - split, [&](const uint8_t* message, uint32_t length) {
        ServerHandleMessage(message, length, senders[turn++ % 3]);
    });
    UpdateServer();
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        const GameStateRecord& r = g_server.m_record;
        if (r.slotUsed[slot] && (r.gangColour[slot] < 0 || r.gangColour[slot] >= SERVER_GANG_COLOURS)) __builtin_trap();
    }
    ServerPlayerDisconnected(player, true);
    ServerPlayerDisconnected(other, false);
    // The next input starts from the lobby; the world is spawned again at its start.
    if (g_server.m_record.phase == PHASE_PLAYING) ServerGameOver("fuzz input done");
    return 0;
}
