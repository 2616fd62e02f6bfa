// The game client's handlers of a running game's state messages: a client in a
// game (its own slot and gang, a small city, actor rows mirrored) takes each
// length-framed message of the input (one byte of length, or 255 and two bytes
// high first) through its dispatch, and its mirror is blended after each one.
// No mirrored actor may stand at a position that is not finite, and no row
// outside the pool may be written.
#include <cmath>

#include "fuzz_support.h"
#include "net/client.h"
#include "net/client_state_messages.h"
#include "net/client_state_mirror.h"
#include "ui/gui_host.h"
#include "world/game_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    ResetClientState();
    ClientStartGameState();
    GuiSetGameOver(0);
    CitySize = 64;
    PLAYER_GANG = 0;
    g_client.m_record.phase = PHASE_PLAYING;
    g_client.m_record.slotUsed[0] = 1;
    g_client.m_record.gangColour[0] = 0;
    g_client.m_record.slotUsed[1] = 1;
    g_client.m_record.gangColour[1] = 2;
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    const netlib::PlayerId server{0x0100007fu, 5123};
    double now = 1000.0;
    FuzzEachFramedMessage(data, size, [&](const uint8_t* message, uint32_t length) {
        ClientHandleMessage(message, length, server);
        now += 33.0;
        UpdateActorMirror(now, 30.0f);
        for (const CActor& actor : g_world.m_actors) {
            if (!actor.m_bInUse) continue;
            for (float v : actor.m_vPosition)
                if (!std::isfinite(v) || std::fabs(v) > MIRROR_WORLD_LIMIT) __builtin_trap();
        }
    });
    ResetActorMirror();
    CitySize = 1;
    return 0;
}
