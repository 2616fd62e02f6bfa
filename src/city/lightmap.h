// The terrain's baked lighting: shadow lightmaps for twelve times of day and an
// ambient-occlusion map, each 1024 x 1024 texels of grey computed by casting rays
// against the terrain, plus the small heightmap picture the minimap reads and the
// choice of the two lightmaps around the current time of day.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "render/texture_slot.h"

constexpr int LIGHTMAP_SIZE = 1024;
constexpr int LIGHTMAP_TIME_COUNT = 12;
constexpr uint8_t LIGHTMAP_LIT = 255;
constexpr uint8_t LIGHTMAP_SHADOW = 128;
constexpr float LIGHTMAP_MIN_GROUND = 45.0f;  // lower ground is lit as if it stood here
constexpr int LIGHTMAP_NAME_LENGTH = 256;

struct LightmapTime {
    int32_t hour;
    int32_t minute;
};
extern const LightmapTime LightmapTimes[LIGHTMAP_TIME_COUNT];

extern const char* const HEMISPHERE_POINTS_PATH;  // "data\heightmaps\HemispherePoints19.txt"
// The hemisphere directions of the occlusion rays, as read (not normalised).
extern std::vector<Vec3> HemispherePoints;

// Reads the hemisphere direction file; a missing or malformed file is reported
// and leaves no directions.
void LoadHemispherePoints(const char* path = HEMISPHERE_POINTS_PATH);

constexpr int HEIGHTMAP_PICTURE_SIZE = 512;
// Texel (i, j) of the heightmap picture, ARGB: red and green the ground height at
// grid point (i, j), blue its road byte, opaque.
uint32_t HeightmapTexel(int i, int j);
// Writes "heightmap.bmp" into the working directory: 512 x 512, red and green the
// ground height at each grid point, blue its road byte.
void WriteHeightmapTexture();

// The unit direction towards the sun at the given time of day.
Vec3 SunDirection(float hour, float minute);

// Casts one ray per hemisphere direction from `position`; the average open
// direction and the open fraction (0 when no directions are loaded) go to the
// optional outputs.
void SampleSkyVisibility(const Vec3& position, Vec3* averageDirection, float* fraction);

// Computes a size x size map over the whole world (texel (r, c) at x = r * 4096 /
// size - 2052, likewise z) into `out`, blurred: shadow values for the time of day,
// or sky visibility with `occlusion` set. The rows are shared among `threads`
// threads (0: LightmapThreadCount()); the result does not depend on the count. At
// most once a second the loading screen shows the rays cast so far.
void ComputeTerrainLightmap(uint8_t* out, int size, float hour, float minute, bool occlusion, int threads = 0);

// The threads a lightmap is computed on: one per core of the machine.
int LightmapThreadCount();

// Computes the 1024 x 1024 map and saves it as a 32-bit TGA under the game path.
void GenerateTerrainLightmap(const char* name, float hour, float minute, bool occlusion);

// The console command "calc_lightmaps": the twelve lightmaps and the occlusion map
// of the current map.
void CalculateTerrainLightmaps();

// The pair of lightmaps in use and the blend between them.
struct LightmapSelection {
    int32_t earlier = 0;
    int32_t later = 1;
    float blend = 0.5f;
    uint8_t loaded = 0;
    char names[2][LIGHTMAP_NAME_LENGTH] = {};  // the files of the two slots once loaded
};
extern LightmapSelection Lightmaps;
// The two lightmap textures on the device: the earlier and the later time.
extern CTextureSlot LightmapTextures[2];

// Releases both lightmap textures and clears the loaded flag (a lost device).
void ReleaseLightmapTextures();

// Picks the two table entries around the time of day and the blend between them;
// loads the two files when the pair changed. Only while the map index is above 0.
void CacheLightmaps(int32_t hour, int32_t minute);
