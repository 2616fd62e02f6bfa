// The random generator filling the largest grid, saving that city in the full
// form, and one frame of the city's drawing on a 64 x 64 city with the
// recording device. The tile table is filled as at start-up with the tile
// models absent, so every row has an empty model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "city/city_streetlights.h"
#include "city/city_update.h"
#include "city/city_water.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "render/render_groups.h"
#include "render/tile_mesh_lookup.h"
#include "support/temp_dir.h"

namespace {

// A private folder that is the current directory for the whole run, the tile
// table and the terrain heights the city links to.
struct Fixture {
    Fixture() {
        if (!dir.Made() || chdir(dir.Path().c_str()) != 0) std::abort();
        std::filesystem::create_directories("data/cities");
        FillTileTypes();
        CityServices.heights = heights.get();
        CitySize = CITY_MAX_SIZE;
        std::srand(1);
        GenerateRandomCity(&g_city);
    }
    ~Fixture() {
        CityServices = {};
        ReleaseTileTypes();
    }
    TempDir dir{"bench_city"};
    std::unique_ptr<HeightGrid> heights = std::make_unique<HeightGrid>();
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_GenerateLargestCity(benchmark::State& state) {
    Shared();
    unsigned seed = 1;
    for (auto _ : state) {
        std::srand(seed++);
        GenerateRandomCity(&g_city);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(CITY_MAX_CELLS));
}
BENCHMARK(BM_GenerateLargestCity)->Unit(benchmark::kMillisecond);

void BM_SaveLargestCity(benchmark::State& state) {
    Shared();
    int64_t bytes = MapFileLength(3, CITY_MAX_SIZE, g_city.namedPointCount, true);
    for (auto _ : state) {
        if (!SaveMap("data\\cities\\largest.map2", &g_city)) {
            state.SkipWithError("the map was not saved");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveLargestCity)->Unit(benchmark::kMillisecond);

void BM_LoadLargestCity(benchmark::State& state) {
    Shared();
    if (!SaveMap("data\\cities\\largest.map2", &g_city)) {
        state.SkipWithError("the map was not saved");
        return;
    }
    for (auto _ : state) {
        if (!LoadMap("data\\cities\\largest.map2", &g_city)) {
            state.SkipWithError("the map was not loaded");
            break;
        }
    }
}
BENCHMARK(BM_LoadLargestCity)->Unit(benchmark::kMillisecond);

// One frame of the city at the camera on a 64 x 64 city: the frame step, the
// water surface refilled, the streetlight billboards and the water group drawn.
void BM_CityFrameWithDrawing(benchmark::State& state) {
    Shared();
    gfx::ResetRecordingSettings();
    gfx::Driver* driver = gfx::CreateRecordingDriver();
    gfx::PresentParams p{};
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    gfx::Device* device = nullptr;
    if (driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device) != gfx::kOk) {
        state.SkipWithError("no recording device");
        driver->Release();
        return;
    }
    g_direct3d.m_device = device;
    LinkCityToRenderGroups();
    CreateRenderGroups(&g_engineCore);
    CreateVertexDeclarations(&g_engineCore);
    CitySize = 64;
    std::srand(3);
    GenerateRandomCity(&g_city);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y)
            Shared().heights->heights[x * HEIGHT_GRID_SIZE + y] = uint8_t((x * 7 + y * 3) % 90);
    }
    delete[] g_city.streetlights.items;
    g_city.streetlights.items = new CityPoint[256];
    g_city.streetlights.count = 256;
    for (int i = 0; i < 256; ++i)
        g_city.streetlights.items[i] = {float(i % 16) * 16 - 128, 6, float(i / 16) * 16 - 128};
    g_renderGroups.staticRefill = 1;
    g_renderGroups.zoomValue = 0.5f;
    for (auto _ : state) {
        UpdateCityAtCamera(&g_city);
        AddWaterSurface(&g_city);
        DrawStreetlightBillboards(&g_city);
        DrawRenderGroup(device, &g_engine.m_renderGroups[g_renderGroups.waterGroup]);
        static_cast<gfx::RecordingDevice*>(device)->calls.clear();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
    ReleaseTerrainChunkTextures(&g_engineCore);
    ReleaseVertexDeclarations();
    g_direct3d.m_device = nullptr;
    device->Release();
    driver->Release();
    CitySize = CITY_MAX_SIZE;
    std::srand(1);
    GenerateRandomCity(&g_city);
}
BENCHMARK(BM_CityFrameWithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
