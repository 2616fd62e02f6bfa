// One frame of the scene with an offline map loaded, from a fixed camera at noon,
// on the recording device: the CPU cost of the frame's calls, beside the same
// frame without the 3D scene (the HUD, overlays and console alone).
#include <benchmark/benchmark.h>

#include "scene_setup.h"

namespace {

void BM_SceneFrameRecording(benchmark::State& state) {
    if (!EnterSceneGame("headless")) {
        state.SkipWithError("the game could not be entered headless");
        return;
    }
    const bool scene = state.range(0) != 0;
    SceneBenchFrame(scene);  // builds the terrain and the water first
    auto* recording = static_cast<gfx::RecordingDevice*>(g_direct3d.m_device);
    size_t calls = 0;
    int draws = 0;
    for (auto _ : state) {
        recording->calls.clear();
        SceneBenchFrame(scene);
        calls = recording->calls.size();
        draws = recording->CountCalls("Draw");
    }
    state.counters["device_calls_per_frame"] = double(calls);
    state.counters["draws_per_frame"] = draws;
}
BENCHMARK(BM_SceneFrameRecording)->ArgName("scene")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
