// The random generator filling the largest grid, and saving that city in the full
// form. The tile table is filled as at start-up with the tile models absent, so
// every row has an empty model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "city/map_file.h"
#include "city/tile_types.h"

namespace {

// A private folder that is the current directory for the whole run, the tile
// table and the terrain heights the city links to.
struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/bx_bench_city_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = pattern;
        if (chdir(dir.c_str()) != 0) std::abort();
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
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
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

}  // namespace
