// The particle ring's per-frame update and quad fill at its full 50,000, and the
// terrain's vegetation placement on the generated map at the map's own
// "FoliageDensity" and at the table's full 16,384.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/engine_core.h"
#include "city/city.h"
#include "city/height_grid.h"
#include "render/particle_quads.h"
#include "render/particles.h"
#include "render/particles_render.h"
#include "world/vegetation_table.h"

namespace {

void FillPool() {
    g_engineCore.m_logging = 1;
    ResetParticles(&g_particlePool);
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        ParticleDesc s{};
        s.position[0] = float(i % 200);
        s.position[2] = float(i / 200);
        s.velocity[1] = 4.0f;
        s.colour[0] = s.colour[1] = s.colour[2] = 0.5f;
        s.kind = (i % 3 == 0) ? PARTICLE_KIND_DUST : PARTICLE_KIND_SMOKE;
        s.size = 2.0f;
        EmitParticle(&g_particlePool, s);  // no fade: they live through the run
    }
}

void BM_UpdateParticles(benchmark::State& state) {
    FillPool();
    for (auto _ : state) {
        UpdateParticles(&g_particlePool, 1.0f);
        benchmark::DoNotOptimize(g_particlePool.liveCount);
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_POOL_SIZE);
}
BENCHMARK(BM_UpdateParticles);

// Both batches' quads, flushed to no device, as the particle pass fills them.
void BM_FillParticleQuads(benchmark::State& state) {
    FillPool();
    const float eye[3] = {100.0f, 50.0f, -80.0f};
    for (auto _ : state) {
        BillboardVertexArray.pending = 0;
        int32_t quads = AddParticleQuads(g_particlePool, false, eye);
        BillboardVertexArray.pending = 0;
        quads += AddParticleQuads(g_particlePool, true, eye);
        benchmark::DoNotOptimize(quads);
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_POOL_SIZE);
}
BENCHMARK(BM_FillParticleQuads);

// The generated map's ground ("1.raw" of the game folder).
bool LoadGeneratedMap() {
    const std::string path = std::string(BX_GAME_DIR) + "/data/heightmaps/1.raw";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t read = std::fread(g_heightGrid.heights, 1, sizeof(g_heightGrid.heights), f);
    std::fclose(f);
    return read == sizeof(g_heightGrid.heights);
}

void BM_PlaceVegetation(benchmark::State& state) {
    if (!LoadGeneratedMap()) {
        state.SkipWithError("no generated map in the game folder");
        return;
    }
    CityWalkability = &g_city.walkability;
    int32_t placed = 0;
    for (auto _ : state) {
        std::srand(5);
        placed = PlaceVegetation(int32_t(state.range(0)));
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
}
// 800 is the generated map's "FoliageDensity".
BENCHMARK(BM_PlaceVegetation)->Arg(800)->Arg(VEGETATION_ROW_LIMIT)->Unit(benchmark::kMillisecond);

}  // namespace
