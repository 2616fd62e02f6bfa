// The city map reader (full and short layouts): LoadMap into the city, then the
// city written back and read again, which must be taken.
#include <cstdlib>
#include <memory>
#include <vector>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "fuzz_support.h"

namespace {

HeightGrid FuzzHeights;
int32_t FuzzGroupValues[CITY_RENDER_GROUP_COUNT];

void ResetCityState() {
    static bool tilesFilled = false;
    if (!tilesFilled) {
        FillTileTypes();
        tilesFilled = true;
    }
    CityServices = {};
    CityServices.heights = &FuzzHeights;
    CityServices.getRenderGroupValue = [](int group) { return FuzzGroupValues[group]; };
    CityServices.setRenderGroupValue = [](int group, int32_t value) { FuzzGroupValues[group] = value; };
    CityRandom = std::rand;
    std::srand(1);
    WaterLevelOffset = WATER_LEVEL_OFFSET_DEFAULT;
    CitySize = 4;
    ResetCity(&g_city);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    ResetCityState();
    if (!FuzzWriteFile("data\\cities\\fuzz.map2", data, size)) return 0;
    if (LoadMap("data\\cities\\fuzz.map2", &g_city) != 1) return 0;
    for (bool fullForm : {true, false}) {
        std::vector<uint8_t> bytes = BuildMapBytes(&g_city, fullForm);
        if (bytes.empty()) continue;
        if (!FuzzWriteFile("data\\cities\\again.map2", bytes.data(), bytes.size())) return 0;
        // What the game writes for a city it has loaded, it reads back.
        if (LoadMap("data\\cities\\again.map2", &g_city) != 1) __builtin_trap();
    }
    return 0;
}
