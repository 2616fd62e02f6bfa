/*
 * Bakes terrain light into image files by casting rays from points on the ground, and later picks
 * the two baked files that surround the current time. CalculateTerrainLightmaps runs the bake:
 * GenerateTerrainLightmap saves what ComputeTerrainLightmap gathers from LightmapValue, which
 * casts one ray towards the sun or samples the sky. Sky sampling reads HemispherePoints, so
 * LoadHemispherePoints must have filled it beforehand. CacheLightmaps works from the saved files
 * alone and keeps its choice in Lightmaps and the textures in LightmapTextures.
 */
#include "city/lightmap.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/map_script.h"
#include "base/package.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "city/terrain_images.h"
#include "platform/gfx/image_file.h"
#include "platform/os/paths.h"

// CacheLightmaps picks entries by fixed index, so adding or moving a time means changing its hour
// tests as well. The times also form the file names, and the wide gap between entries 5 and 6
// spans 8:30 to 15:00.
const LightmapTime LightmapTimes[LIGHTMAP_TIME_COUNT] = {
    {6, 0}, {6, 30}, {7, 0}, {7, 30}, {8, 0}, {8, 30}, {15, 0}, {16, 0}, {16, 30}, {17, 0}, {17, 30}, {18, 0},
};
const char* const HEMISPHERE_POINTS_PATH = "data\\heightmaps\\HemispherePoints19.txt";
std::vector<Vec3> HemispherePoints;
LightmapSelection Lightmaps;
CTextureSlot LightmapTextures[2];

namespace {

constexpr int MAX_HEMISPHERE_POINTS = 65536;
constexpr float WORLD_SPAN = 4096.0f;
// Rays start slightly above the ground so that they do not hit the very surface they leave.
constexpr float RAY_LIFT = 0.2f;
constexpr double PROGRESS_INTERVAL_MS = 1000.0;
constexpr int OCCLUSION_RAYS_PER_TEXEL = 32;  // the count the progress line announces

void ReportHemisphereFailure(const char* path) {
    ConsolePrint(&g_engineCore.m_console, "*ERROR FAILED TO LOAD HEMISPHERE POINT DATA! '%s'...\n", path);
    std::printf("\n*****ERROR FAILED TO LOAD HEMISPHERE POINT DATA! '%s'!*****\n\n", path);
}

uint8_t LightmapValue(float x, float z, const Vec3& sun, bool occlusion) {
    float h = GetTerrainHeight(x, z);
    if (h <= LIGHTMAP_MIN_GROUND) h = LIGHTMAP_MIN_GROUND;
    Vec3 origin{x, h + RAY_LIFT, z};
    if (occlusion) {
        float fraction = 0.0f;
        SampleSkyVisibility(origin, nullptr, &fraction);
        // An open fraction of 0.5 gives 127.5, stored as 127. The range tests keep the cast within
        // a byte.
        float value = 255.0f * fraction;
        return value >= 255.0f ? 255 : value > 0.0f ? uint8_t(value) : 0;
    }
    Vec3 hit = TerrainRayCast(origin, sun);
    // A miss is signalled through x, so an x at least 1 above TERRAIN_RAY_MISS means the terrain
    // blocks the sun. The margin avoids an exact comparison of floats.
    return hit.x >= TERRAIN_RAY_MISS + 1.0f ? LIGHTMAP_SHADOW : LIGHTMAP_LIT;
}

// One loading frame with the rays cast so far (the loading screen logs the text too).
void ShowLightmapProgress(bool occlusion, long cast, long total, float hour, float minute) {
    char text[LOADING_STATUS_LENGTH];
    if (occlusion) {
        std::snprintf(text, sizeof text, "Generating ambient occlusion map... Cast %ld of %ld rays", cast, total);
    } else {
        std::snprintf(text, sizeof text,
                      "Generating terrain lightmaps... Cast %ld of %ld rays [ time of day is %d hour(s) %d minute(s) ]",
                      cast, total, int(hour), int(minute));
    }
    ShowLoadingProgress(text);
}

}  // namespace

void LoadHemispherePoints(const char* path) {
    // Cleared before the file is opened, so any failure leaves an empty list and not the
    // directions of an earlier load.
    HemispherePoints.clear();
    FILE* file = os::OpenFile(path, "rt");
    if (!file) {
        ReportHemisphereFailure(path);
        return;
    }
    int count = 0;
    // The count comes from the file, so it is bounded before it controls the loop and the memory
    // used.
    bool good = std::fscanf(file, "%d", &count) == 1 && count >= 0 && count <= MAX_HEMISPHERE_POINTS;
    // Directions gather in a local list and replace the global one only when the whole file has
    // been read, so a file that breaks off halfway leaves no partial set.
    std::vector<Vec3> points;
    for (int k = 0; good && k < count; ++k) {
        Vec3 d{};
        // The finite tests are needed because fscanf accepts words such as nan and inf as floats,
        // and one of those would spoil the sums in SampleSkyVisibility.
        good = std::fscanf(file, "%f %f %f", &d.x, &d.y, &d.z) == 3 && std::isfinite(d.x) && std::isfinite(d.y) &&
               std::isfinite(d.z);
        points.push_back(d);
    }
    std::fclose(file);
    if (!good) {
        WriteLog("CGameEngine::[Hemisphere point file '%s' is malformed]", path);
        ReportHemisphereFailure(path);
        return;
    }
    HemispherePoints = std::move(points);
    ConsolePrint(&g_engineCore.m_console, "Loaded hemisphere data with %d points!", count);
}

uint32_t HeightmapTexel(int i, int j) {
    float h = GetTerrainHeight(HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN,
                               HEIGHT_GRID_SPACING * float(j) + HEIGHT_GRID_ORIGIN);
    // The fraction is dropped after limiting to 0 to 255. Height 100 with road byte 7 packs to
    // 0xFF646407.
    uint32_t height = h <= 0.0f ? 0u : h >= 255.0f ? 255u : uint32_t(h);
    // The road bytes are indexed with the grid's stride of 513, not the picture's 512; the wrong
    // one would slant the roads across the picture.
    uint32_t road = TerrainRoads.bytes[i * HEIGHT_GRID_SIZE + j];
    return 0xFF000000u | (height << 16) | (height << 8) | road;
}

void WriteHeightmapTexture() {
    LoadHemispherePoints();
    ConsolePrint(&g_engineCore.m_console, "Writing Heightmap texture ( %dx%d )...", HEIGHTMAP_PICTURE_SIZE,
                 HEIGHTMAP_PICTURE_SIZE);
    // The picture takes 512 of the 513 grid points each way, so the last row and column of the
    // grid are left out.
    std::vector<uint32_t> picture(size_t(HEIGHTMAP_PICTURE_SIZE) * HEIGHTMAP_PICTURE_SIZE);
    for (int i = 0; i < HEIGHTMAP_PICTURE_SIZE; ++i) {
        for (int j = 0; j < HEIGHTMAP_PICTURE_SIZE; ++j)
            picture[size_t(i) * HEIGHTMAP_PICTURE_SIZE + j] = HeightmapTexel(i, j);
    }
    gfx::WriteBmp("heightmap.bmp", HEIGHTMAP_PICTURE_SIZE, HEIGHTMAP_PICTURE_SIZE,
                  reinterpret_cast<const uint8_t*>(picture.data()), HEIGHTMAP_PICTURE_SIZE * 4);
}

Vec3 SunDirection(float hour, float minute) {
    // The day maps to a full circle turned by 180 degrees. Noon gives 360, so the sun stands
    // straight up at (0, 1, 0); 6:00 gives 270 and lies on the horizon at about (-0.71, 0, -0.71);
    // midnight points straight down.
    double theta = ((double(hour) * 60.0 + double(minute)) / 1440.0) * 360.0 + 180.0;
    double radians = theta * 3.14159265358979323846 / 180.0;
    Vec3 d{float(20025.0 * std::sin(radians)), float(20025.0 * std::cos(radians)), float(20025.0 * std::sin(radians))};
    // Normalising cancels the 20025 factor, so only the angle affects the result.
    Vec3Normalize(&d);
    return d;
}

void SampleSkyVisibility(const Vec3& position, Vec3* averageDirection, float* fraction) {
    int open = 0;
    Vec3 sum{0.0f, 0.0f, 0.0f};
    for (const Vec3& point : HemispherePoints) {
        // The loaded directions are not unit length, so a copy is normalised; otherwise longer
        // ones would weigh more in the average. The shared list stays unchanged, which lets
        // several threads read it at once.
        Vec3 d = point;
        Vec3Normalize(&d);
        // A ray that misses the terrain reaches the sky and counts as open.
        if (TerrainRayCast(position, d).x < TERRAIN_RAY_MISS + 1.0f) {
            ++open;
            sum.x += d.x;
            sum.y += d.y;
            sum.z += d.z;
        }
    }
    int divisor = open > 0 ? open : 1;
    // When no direction is open the sum is zero and the divisor 1, giving a zero vector instead of
    // NaN. The average is not normalised again, so it gets shorter the more the open directions
    // spread.
    if (averageDirection) *averageDirection = {sum.x / divisor, sum.y / divisor, sum.z / divisor};
    if (fraction) {
        // With no directions loaded there is nothing to divide by: the sky counts as closed.
        float count = float(HemispherePoints.size());
        *fraction = HemispherePoints.empty() ? 0.0f : float(divisor) / count;
    }
}

void ComputeTerrainLightmap(uint8_t* out, int size, float hour, float minute, bool occlusion, int threads) {
    if (!out || size <= 0) return;
    const Vec3 sun = SunDirection(hour, minute);
    const float spacing = WORLD_SPAN / float(size);
    const long raysPerTexel = occlusion ? OCCLUSION_RAYS_PER_TEXEL : 1;
    const long total = long(size) * size * raysPerTexel;
    // Unblurred values need their own buffer: blurring in place would mix finished texels into the
    // neighbours still to come.
    std::vector<uint8_t> raw(size_t(size) * size);
    // Rows are independent and the height grid is only read: the workers and this
    // thread take rows in turn; this thread alone shows the progress.
    std::atomic<int> nextRow{0};
    std::atomic<long> cast{0};
    auto computeRows = [&] {
        // fetch_add hands out each row number once, so no two threads write the same part of raw
        // and no lock is needed. A number of size or more ends the loop.
        for (int r = nextRow.fetch_add(1); r < size; r = nextRow.fetch_add(1)) {
            for (int c = 0; c < size; ++c) {
                float x = spacing * float(r) + HEIGHT_GRID_ORIGIN;
                float z = spacing * float(c) + HEIGHT_GRID_ORIGIN;
                raw[size_t(r) * size + c] = LightmapValue(x, z, sun, occlusion);
            }
            cast.fetch_add(raysPerTexel * size);
        }
    };
    // The calling thread computes rows too, so one fewer worker is started: 8 threads mean 7
    // workers, and 1 means none. The next line avoids starting more threads than there are rows.
    int workerCount = (threads > 0 ? threads : LightmapThreadCount()) - 1;
    if (workerCount > size - 1) workerCount = size - 1;
    std::vector<std::thread> workers;
    for (int w = 0; w < workerCount; ++w) workers.emplace_back(computeRows);
    double lastProgress = GetEngineTime(&g_engineCore);
    for (int r = nextRow.fetch_add(1); r < size; r = nextRow.fetch_add(1)) {
        double now = GetEngineTime(&g_engineCore);
        // The clock is read only between rows, so updates come no closer than the interval but can
        // be later when a row takes long.
        if (now - lastProgress >= PROGRESS_INTERVAL_MS) {
            lastProgress = now;
            ShowLightmapProgress(occlusion, cast.load(), total, hour, minute);
        }
        for (int c = 0; c < size; ++c) {
            float x = spacing * float(r) + HEIGHT_GRID_ORIGIN;
            float z = spacing * float(c) + HEIGHT_GRID_ORIGIN;
            raw[size_t(r) * size + c] = LightmapValue(x, z, sun, occlusion);
        }
        cast.fetch_add(raysPerTexel * size);
    }
    // All workers must finish before the blur reads raw, and before this function returns, because
    // they hold references to its local variables.
    for (std::thread& worker : workers) worker.join();
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            size_t k = size_t(r) * size + c;
            // Border texels lack one or more of the four neighbours, so they are copied unblurred;
            // this also keeps the indexes below inside the buffer.
            if (r == 0 || c == 0 || r == size - 1 || c == size - 1) {
                out[k] = raw[k];
                continue;
            }
            // The mean of the texel and its four direct neighbours softens shadow edges: a lit
            // texel beside one shadowed texel gives (4 * 255 + 128) / 5 = 229. The sum is an int,
            // so it cannot overflow a byte.
            out[k] = uint8_t((raw[k - 1] + raw[k] + raw[k + 1] + raw[k - size] + raw[k + size]) / 5);
        }
    }
}

void GenerateTerrainLightmap(const char* name, float hour, float minute, bool occlusion) {
    if (occlusion) {
        ConsolePrint(&g_engineCore.m_console, "Creating Ambient Occlusion map...");
    } else {
        ConsolePrint(&g_engineCore.m_console,
                     "Creating Terrain Lightmap ( %dx%d ), '%s', time of day %d hour(s) %d minute(s)...", LIGHTMAP_SIZE,
                     LIGHTMAP_SIZE, name, int(hour), int(minute));
    }
    std::vector<uint8_t> values(size_t(LIGHTMAP_SIZE) * LIGHTMAP_SIZE);
    ComputeTerrainLightmap(values.data(), LIGHTMAP_SIZE, hour, minute, occlusion);
    std::vector<uint32_t> picture(values.size());
    // Each byte is widened to a 32-bit grey pixel, the form SaveTerrainTga is given.
    for (size_t k = 0; k < values.size(); ++k) picture[k] = OpaqueGrey(values[k]);
    SaveTerrainTga(name, picture.data(), LIGHTMAP_SIZE, LIGHTMAP_SIZE);
}

void CalculateTerrainLightmaps() {
    char name[LIGHTMAP_NAME_LENGTH];
    for (const LightmapTime& time : LightmapTimes) {
        // CacheLightmaps builds the same name when loading, so both formats must change together.
        // Numbers are not padded: map 3 at 6:00 gives 3_LM_6_0.tga.
        std::snprintf(name, sizeof name, "data\\heightmaps\\%d_LM_%d_%d.tga", MapSettings.index, time.hour,
                      time.minute);
        GenerateTerrainLightmap(name, float(time.hour), float(time.minute), false);
    }
    std::snprintf(name, sizeof name, "data\\heightmaps\\%d_AO.tga", MapSettings.index);
    // The zero time is a filler, since the occlusion branch of LightmapValue ignores the sun.
    GenerateTerrainLightmap(name, 0.0f, 0.0f, true);
}

int LightmapThreadCount() {
    // The standard lets hardware_concurrency return 0 when the count is unknown; one thread is
    // used then.
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
}

void ReleaseLightmapTextures() {
    for (CTextureSlot& texture : LightmapTextures) texture.Clear();
    // Clearing the flag makes the next CacheLightmaps call load both files again even when the
    // time of day has not moved on.
    Lightmaps.loaded = 0;
}

void CacheLightmaps(int32_t hour, int32_t minute) {
    // Returns before touching the selection, so the previous pair and blend stay as they were.
    if (MapSettings.index <= 0) return;
    int32_t earlier = 0, later = 0;
    bool firstHalf = minute < 30;
    if (hour < 6) {
        earlier = later = 0;
    } else if (hour == 6) {
        earlier = firstHalf ? 0 : 1;
    } else if (hour == 7) {
        earlier = firstHalf ? 2 : 3;
    } else if (hour == 8) {
        earlier = firstHalf ? 4 : 5;
    } else if (hour <= 14) {
        // From 9:00 to 14:59 the pair stays at 8:30 and 15:00, so one long blend covers the middle
        // of the day.
        earlier = 5;
    } else if (hour == 15) {
        earlier = 6;
    } else if (hour == 16) {
        earlier = firstHalf ? 7 : 8;
    } else if (hour == 17) {
        earlier = firstHalf ? 9 : 10;
    } else {
        earlier = later = 11;
    }
    if (hour >= 6 && hour <= 17) later = earlier + 1;

    if (earlier != Lightmaps.earlier) {
        Lightmaps.later = later > LIGHTMAP_TIME_COUNT - 1 ? LIGHTMAP_TIME_COUNT - 1 : later;
        Lightmaps.loaded = 0;
        Lightmaps.earlier = earlier;
    }
    const LightmapTime& from = LightmapTimes[Lightmaps.earlier];
    const LightmapTime& to = LightmapTimes[Lightmaps.later];
    int32_t span = (to.hour - from.hour) * 60 + (to.minute - from.minute);
    if (span <= 0) {
        // One entry on both sides: past the last entry it is fully the last one.
        Lightmaps.blend = Lightmaps.earlier == LIGHTMAP_TIME_COUNT - 1 ? 1.0f : 0.0f;
    } else {
        // At 12:00, between 8:30 and 15:00, 210 of 390 minutes have passed and the blend is about
        // 0.54. Before 6:00 the elapsed time is negative and is limited to 0.
        float blend = float((minute - from.minute) + (hour - from.hour) * 60) / float(span);
        Lightmaps.blend = blend > 1.0f ? 1.0f : blend > 0.0f ? blend : 0.0f;
    }
    if (!Lightmaps.loaded) {
        // Set regardless of how the loads turn out, so a file that cannot be loaded is not tried
        // again on each call, only after the pair changes or the textures are released.
        Lightmaps.loaded = 1;
        for (int slot = 0; slot < 2; ++slot) {
            // Slot 0 takes the earlier time and slot 1 the later, the order that the blend
            // assumes: 0 is fully the first, 1 fully the second.
            const LightmapTime& time = LightmapTimes[slot == 0 ? Lightmaps.earlier : Lightmaps.later];
            std::snprintf(Lightmaps.names[slot], LIGHTMAP_NAME_LENGTH, "data\\heightmaps\\%d_LM_%d_%d.tga",
                          MapSettings.index, time.hour, time.minute);
            LightmapTextures[slot].Clear();
            CPackage::LoadTexture(Lightmaps.names[slot], &g_engineCore.m_package[0], &LightmapTextures[slot],
                                  TEXTURE_FULL_MIP_CHAIN, 0);
        }
        ConsolePrint(&g_engineCore.m_console, "CGameEngine::CacheLightmaps[LOADING LIGHTMAPS '%s' '%s']",
                     Lightmaps.names[0], Lightmaps.names[1]);
    }
}
