// Ground queries per second, terrain ray casts, and the lightmap computation over
// the whole grid at reduced sizes (a full "calc_lightmaps" is 13 maps of 1024 x 1024
// texels; the per-texel cost measured here scales to it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "city/lightmap.h"
#include "city/terrain.h"
#include "engine/game_engine.h"

namespace {

// Rolling ground: integer waves plus a little noise.
void FillHills() {
    std::srand(11);
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
            int wave = ((i / 16 + j / 24) % 8) * 12 + ((i * 3 + j) % 40);
            g_engine.m_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = uint8_t(60 + wave + std::rand() % 4);
        }
    }
}

void BM_GetTerrainHeight(benchmark::State& state) {
    FillHills();
    std::vector<float> xs(4096), zs(4096);
    for (size_t k = 0; k < xs.size(); ++k) {
        xs[k] = float(std::rand() % 4090) - 2050.0f + 0.37f;
        zs[k] = float(std::rand() % 4090) - 2050.0f + 0.71f;
    }
    size_t k = 0;
    Vec3 normal;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTerrainHeight(xs[k], zs[k], state.range(0) ? &normal : nullptr));
        k = (k + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTerrainHeight)->Arg(0)->Arg(1);

void BM_TerrainRayCast(benchmark::State& state) {
    FillHills();
    const Vec3 sun = SunDirection(float(state.range(0)), 0);
    std::vector<Vec3> origins(1024);
    for (Vec3& o : origins) {
        o.x = float(std::rand() % 3800) - 1900.0f;
        o.z = float(std::rand() % 3800) - 1900.0f;
        o.y = GetTerrainHeight(o.x, o.z) + 0.2f;
    }
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TerrainRayCast(origins[k], sun));
        k = (k + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainRayCast)->Arg(7)->Arg(8);

void BM_TerrainLightmap(benchmark::State& state) {
    FillHills();
    const int size = int(state.range(0));
    std::vector<uint8_t> map(size_t(size) * size);
    for (auto _ : state) {
        ComputeTerrainLightmap(map.data(), size, 7, 30, false);
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);  // texels per second
}
BENCHMARK(BM_TerrainLightmap)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AmbientOcclusionMap(benchmark::State& state) {
    FillHills();
    HemispherePoints.clear();
    for (int k = 0; k < 32; ++k) {
        float a = float(k) * 0.19634954f;
        HemispherePoints.push_back({float(k % 8) - 3.5f, 1.0f + float(k / 8), a - 3.0f});
    }
    const int size = int(state.range(0));
    std::vector<uint8_t> map(size_t(size) * size);
    for (auto _ : state) {
        ComputeTerrainLightmap(map.data(), size, 0, 0, true);
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_AmbientOcclusionMap)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
