// One frame of the scene with an offline map loaded, from a fixed camera at noon,
// drawn by the offscreen OpenGL backend at 800 x 600 (Mesa's software renderer
// here), beside the same frame without the 3D scene.
#include <benchmark/benchmark.h>

#include "scene_setup.h"

namespace {

void BM_SceneFrameOffscreen800x600(benchmark::State& state) {
    if (!EnterSceneGame("offscreen")) {
        state.SkipWithError("no offscreen OpenGL on this machine");
        return;
    }
    const bool scene = state.range(0) != 0;
    SceneBenchFrame(scene);  // builds the terrain and the water first
    for (auto _ : state) SceneBenchFrame(scene);
}
BENCHMARK(BM_SceneFrameOffscreen800x600)->ArgName("scene")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
