// The simulation library on its own, as a server would hold it: no drawing, GUI,
// devices or top are linked (tests/CMakeLists.txt keeps every object of bxsim), and
// no world outputs are installed. It resets the world and ticks it a few times.
#include <cstdio>

#include "world/game_world.h"
#include "world/world_outputs.h"

int main() {
    if (g_worldOutputs.emitParticle || g_worldOutputs.playCue) {
        std::puts("world outputs are installed without a client");
        return 1;
    }
    ResetWorld();
    constexpr int TICKS = 3;
    for (int tick = 0; tick < TICKS; ++tick) WorldTick();
    std::printf("simulation linked alone: %d world ticks\n", TICKS);
    return 0;
}
