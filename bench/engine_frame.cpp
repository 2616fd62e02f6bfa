// One engine frame in the game state with nothing loaded, headless: input poll,
// controls, the subsystems' per-frame calls and an empty presented frame on the
// recording device.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"

namespace {

void BM_EmptyEngineFrame(benchmark::State& state) {
    setenv("BX_DISPLAY", "headless", 1);
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    g_engine.m_logging = 1;
    g_engine.m_windowed = 1;
    g_direct3d.Create();
    g_direct3d.ChangeResolution();
    g_engine.m_state = ENGINE_STATE_GAME;
    auto* recording = static_cast<gfx::RecordingDevice*>(g_direct3d.m_device);
    size_t calls = 0;
    int draws = 0;
    for (auto _ : state) {
        if (recording) recording->calls.clear();
        EngineFrame(&g_engine);
        if (recording) {
            calls = recording->calls.size();
            draws = recording->CountCalls("Draw");
        }
    }
    state.counters["device_calls_per_frame"] = double(calls);
    state.counters["draws_per_frame"] = draws;
    g_direct3d.Shutdown();
    g_engine.m_logging = 0;
}
BENCHMARK(BM_EmptyEngineFrame);

}  // namespace
