// Ground queries per second, terrain ray casts, the lightmap computation over
// the whole grid at reduced sizes and in full (a "calc_lightmaps" run: 13 maps of
// 1024 x 1024 texels), a whole terrain rebuild on the recording device, and one
// editor brush stroke with the rebuild of what it touched.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/map_script.h"
#include "city/city.h"
#include "city/editor_tools.h"
#include "city/lightmap.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "city/walkability.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "render/render_groups.h"
#include "support/temp_dir.h"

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

// One 256 x 256 lightmap and occlusion map on 1, 2, 4 and 8 threads: the speed-up
// over one thread is the ratio of the times side by side.
void BM_LightmapThreads(benchmark::State& state) {
    FillHills();
    HemispherePoints.clear();
    for (int k = 0; k < 19; ++k)
        HemispherePoints.push_back({float(k % 5) - 2.0f, 1.0f + float(k / 5), float(k % 3) - 1.0f});
    const int threads = int(state.range(0));
    const int size = 256;
    std::vector<uint8_t> map(size_t(size) * size);
    for (auto _ : state) {
        ComputeTerrainLightmap(map.data(), size, 7, 30, false, threads);
        ComputeTerrainLightmap(map.data(), size, 0, 0, true, threads);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * 2 * size * size);
}
BENCHMARK(BM_LightmapThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Control beside it: the same thread counts on pure arithmetic with no shared data.
// Where this does not scale either, the machine (its load and scheduler) sets the limit.
void BM_ArithmeticThreadsControl(benchmark::State& state) {
    const int threads = int(state.range(0));
    const long work = 400000000L;
    for (auto _ : state) {
        std::vector<std::thread> pool;
        std::atomic<uint64_t> sink{0};
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                uint64_t x = uint64_t(t) + 1;
                for (long k = 0; k < work / threads; ++k) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                sink.fetch_add(x);
            });
        }
        for (std::thread& thread : pool) thread.join();
        benchmark::DoNotOptimize(sink.load());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ArithmeticThreadsControl)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the body with a private temporary folder as the working directory (the
// terrain tools write their files there).
template <class F>
void InTemporaryFolder(F body) {
    TempDir dir("bench_terrain");
    if (!dir.Made()) return;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    body();
    std::filesystem::current_path(old);
}

void BM_CalcLightmapsFullGrid(benchmark::State& state) {
    FillHills();
    InTemporaryFolder([&] {
        std::filesystem::create_directories("data/heightmaps");
        HemispherePoints.clear();
        for (int k = 0; k < 19; ++k)
            HemispherePoints.push_back({float(k % 5) - 2.0f, 1.0f + float(k / 5), float(k % 3) - 1.0f});
        for (auto _ : state) CalculateTerrainLightmaps();
    });
    state.SetItemsProcessed(state.iterations() * 13 * LIGHTMAP_SIZE * LIGHTMAP_SIZE);  // texels per second
}
BENCHMARK(BM_CalcLightmapsFullGrid)->Unit(benchmark::kSecond)->Iterations(1);

// The recording device as the engine's device for the body, then the terrain let go.
template <class F>
void OnRecordingDevice(benchmark::State& state, F body) {
    gfx::Driver* driver = gfx::CreateRecordingDriver();
    gfx::Device* device = nullptr;
    gfx::PresentParams params{};
    params.backBufferWidth = 320;
    params.backBufferHeight = 240;
    if (gfx::Failed(
            driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &params, &device))) {
        driver->Release();
        state.SkipWithError("no recording device");
        return;
    }
    g_direct3d.m_device = device;
    InTemporaryFolder(body);
    ShutdownTerrain();
    g_direct3d.m_device = nullptr;
    device->Release();
    driver->Release();
}

void BM_BuildTerrain(benchmark::State& state) {
    FillHills();
    OnRecordingDevice(state, [&] {
        for (auto _ : state) {
            ClearTerrainChunkFlags();
            BuildTerrain();
            // The background group the build adds each time is let go between runs.
            ReleaseTerrainChunkTextures(&g_engineCore);
        }
    });
    state.SetItemsProcessed(state.iterations() * TERRAIN_CHUNK_COUNT);  // chunks per second
}
BENCHMARK(BM_BuildTerrain)->Unit(benchmark::kMillisecond)->Iterations(3);

// One update of the editor's terrain brush at its widest (the Terrain panel's size
// slider at its end: 32 cells) and the terrain's rebuild of what it touched, on a
// built terrain. The brush's centre wanders over a 64-tile city in the middle of
// the grid, across chunk edges; the aim is at most 14 ms (one editor update).
void BM_BrushStrokeRebuild(benchmark::State& state) {
    FillHills();
    static WalkabilityTable table{};
    CityWalkability = &table;
    MapSettings.grassDensity = 1;
    CitySize = 64;
    InstallTerrainServices();
    OnRecordingDevice(state, [&] {
        BuildTerrain();
        const float size = float(state.range(0));
        int k = 0;
        for (auto _ : state) {
            const float x = float(8 + (k * 7) % 48) + 0.3f, y = float(8 + (k * 13) % 48) + 0.6f;
            const HeightRect touched = AdjustTerrain(&g_engine.m_heightGrid, x, y, size, 5.0f, (k & 1) ? -1 : 1);
            const int32_t offset = TileGridOffset();
            MarkTerrainPointsStale(touched.x0 + offset, touched.y0 + offset, touched.x1 + offset, touched.y1 + offset);
            BuildTerrain();
            ++k;
        }
        ReleaseTerrainChunkTextures(&g_engineCore);
    });
    CityWalkability = nullptr;
}
BENCHMARK(BM_BrushStrokeRebuild)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
