// The ".raw" height and road maps: the first byte picks the reader (even: the
// height map, odd: the road map with its road geometry), the rest is the file.
// A file has exactly one byte per grid point, so runs need -max_len of at least
// 263170 to reach past the length check.
#include <cstring>

#include "city/height_grid.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "fuzz_support.h"

namespace {
const char* const kPath = "data\\heightmaps\\fuzz.raw";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (size < 1) return 0;
    std::memset(g_heightGrid.heights, 0, sizeof(g_heightGrid.heights));
    std::memset(TerrainRoads.bytes, 0, sizeof(TerrainRoads.bytes));
    if (!FuzzWriteFile(kPath, data + 1, size - 1)) return 0;
    if (data[0] % 2 == 0) {
        LoadRawHeightmap(kPath);
        GetTerrainHeight(0.0f, 0.0f);
        return 0;
    }
    RoadmapSites sites{};
    LoadRAWRoadmap(kPath, sites);
    GenerateRoadGeometry();
    ReleaseRoadGeometry();
    return 0;
}
