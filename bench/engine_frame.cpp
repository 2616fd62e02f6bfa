// One engine frame in the game state with nothing loaded, headless: input poll,
// controls, the subsystems' per-frame calls and an empty presented frame on the
// recording device.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"

namespace {

void BM_EmptyEngineFrame(benchmark::State& state) {
    setenv("BX_DISPLAY", "headless", 1);
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    g_engine.m_logging = 1;
    g_engine.m_windowed = 1;
    g_direct3d.Create();
    g_direct3d.ChangeResolution();
    g_engine.m_state = ENGINE_STATE_GAME;
    for (auto _ : state) {
        EngineFrame(&g_engine);
    }
    g_direct3d.Shutdown();
    g_engine.m_logging = 0;
}
BENCHMARK(BM_EmptyEngineFrame);

}  // namespace
