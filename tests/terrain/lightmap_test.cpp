/*
 * Checks how terrain lightmaps are computed, chosen by time of day and written to disk. Sun
 * direction and sky directions feed the per-texel light values, and CacheLightmaps picks two
 * neighbouring entries of the time table and a blend between them. The tests share global state
 * (the height grid, the hemisphere directions, the current selection and the map index), so the
 * fixture resets what the lightmap code reads before each one. Files go into the fixture's own
 * folder, and the game's backslash paths are expected to end up there.
 */
#include <cmath>
#include <fstream>
#include <set>

#include "base/map_script.h"
#include "city/lightmap.h"
#include "city/road_map.h"
#include "terrain_fixture.h"

namespace {

// Starts each test with no sky directions and no selected pair. Map index 3 gives file names the
// prefix "3_"; index 0 is the case where no lightmap is loaded.
class Lightmap : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        HemispherePoints.clear();
        Lightmaps = LightmapSelection{};
        MapSettings.index = 3;
    }

    std::string WriteText(const std::string& name, const std::string& text) const {
        std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path;
    }
};

// The sun is straight up at noon. At 6:00 x and z are both about -0.707, which leaves a unit
// vector no height, so the sun sits on the horizon; by 18:00 x has changed sign.
TEST_F(Lightmap, SunDirectionFollowsTheTimeOfDay) {
    Vec3 noon = SunDirection(12, 0);
    EXPECT_NEAR(noon.y, 1.0f, 1e-5f);
    Vec3 six = SunDirection(6, 0);
    EXPECT_NEAR(six.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(six.z, -std::sqrt(0.5f), 1e-4f);
    Vec3 evening = SunDirection(18, 0);
    EXPECT_NEAR(evening.x, std::sqrt(0.5f), 1e-4f);
}

// A vertical sun casts no shadow sideways, so even a ridge 150 above the ground leaves every texel
// lit.
TEST_F(Lightmap, NoonIsLitEverywhere) {
    Fill(100);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(256, j) = 250;
    std::vector<uint8_t> map(32 * 32);
    ComputeTerrainLightmap(map.data(), 32, 12, 0, false);
    for (uint8_t v : map) ASSERT_EQ(v, LIGHTMAP_LIT);
}

TEST_F(Lightmap, AMorningRidgeShadowsTheGroundBehindIt) {
    // At 6:00 the sun lies towards -x and -z; a ridge along z at grid point 300
    // shades the ground on its +x side.
    Fill(100);
    for (int i = 298; i <= 302; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(i, j) = 250;
    const int size = 64;  // 64 world units a texel
    std::vector<uint8_t> map(size * size);
    ComputeTerrainLightmap(map.data(), size, 6, 0, false);
    // Rows follow x and columns follow z. World(320) is 508, which gives row (508 + 2052) / 64 =
    // 40; the ridge lies in row 37 and World(200) in row 25, so both probes are clear of the
    // blurred edge.
    auto at = [&](float x, float z) {
        int r = int((x + 2052) / 64), c = int((z + 2052) / 64);
        return map[r * size + c];
    };
    EXPECT_EQ(at(World(320), 0), LIGHTMAP_SHADOW);  // behind the ridge
    EXPECT_EQ(at(World(200), 0), LIGHTMAP_LIT);     // in front of it
    // The blur mixes a lit texel with shaded neighbours: (3 * 255 + 2 * 128) / 5.
    bool blended = false;
    // The blur averages five texels with integer division: two shaded ones give 1021 / 5 = 204, a
    // single one gives 1148 / 5 = 229. Either value proves that a shadow edge was softened.
    for (uint8_t v : map) blended = blended || v == (3 * 255 + 2 * 128) / 5 || v == (4 * 255 + 128) / 5;
    EXPECT_TRUE(blended);
    // Border texels keep their raw values.
    EXPECT_TRUE(map[0] == LIGHTMAP_LIT || map[0] == LIGHTMAP_SHADOW);
}

// The same map is computed with 1, 8 and 3 threads and compared byte for byte, so a result that
// depends on how the work is divided or on the order of finishing fails here. The heights peak at
// 60 + 89 + 60 = 209 and fit in a byte.
TEST_F(Lightmap, MapsAreByteIdenticalOnAnyNumberOfThreads) {
    // Rough ground: ridges and pits in both directions, so shadows and occlusion vary.
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j)
            Height(i, j) = uint8_t(60 + (i * 7 + j * 13) % 90 + ((i / 40 + j / 25) % 2) * 60);
    for (int k = 0; k < 12; ++k)
        HemispherePoints.push_back({float(k % 4) - 1.5f, 0.3f + float(k / 4), float(k % 3) - 1.0f});
    const int size = 72;
    struct Case {
        float hour, minute;
        bool occlusion;
    } cases[] = {{6, 30, false}, {17, 0, false}, {0, 0, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> one(size * size), many(size * size), odd(size * size);
        ComputeTerrainLightmap(one.data(), size, c.hour, c.minute, c.occlusion, 1);
        ComputeTerrainLightmap(many.data(), size, c.hour, c.minute, c.occlusion, 8);
        ComputeTerrainLightmap(odd.data(), size, c.hour, c.minute, c.occlusion, 3);
        EXPECT_EQ(one, many) << c.hour << ":" << c.minute << " " << c.occlusion;
        EXPECT_EQ(one, odd) << c.hour << ":" << c.minute << " " << c.occlusion;
        // More than two distinct values are required, because a uniform map would match on any
        // thread count and prove nothing.
        EXPECT_GT(std::set<uint8_t>(one.begin(), one.end()).size(), 2u);
    }
    EXPECT_GE(LightmapThreadCount(), 1);
}

// The file holds a count followed by that many directions, which need not have unit length. The
// half-unit offset matters: in the next cell along +x the trench side is already at 100 + 150 *
// 0.5 / 8 = 109.4, while the ray has only climbed to about 101.7, so it is blocked although it
// runs along the trench. One open direction of four gives 0.25, and the average is that direction
// alone.
TEST_F(Lightmap, SkyVisibilityCountsOpenDirections) {
    Fill(100);
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(i, j) = (i == 256 || j == 256) ? 100 : 250;
    LoadHemispherePoints(WriteText("h.txt", "4\n0 1 0\n1 0.2 0\n0 0.2 3\n-1 0.2 -1\n").c_str());
    ASSERT_EQ(HemispherePoints.size(), 4u);
    // In the trench crossing at (256, 256): up is open, the three low directions
    // run into the walls.
    float fraction = -1;
    Vec3 average{};
    SampleSkyVisibility({World(256) + 0.5f, 100.2f, World(256) + 0.5f}, &average, &fraction);
    EXPECT_FLOAT_EQ(fraction, 0.25f);
    EXPECT_NEAR(average.y, 1.0f, 1e-5f);

    // All blocked gives 1 / n, not 0; no directions gives 0.
    LoadHemispherePoints(WriteText("low.txt", "2\n1 0.05 0\n0 0.05 1\n").c_str());
    SampleSkyVisibility({World(256) + 0.5f, 100.2f, World(256) + 0.5f}, nullptr, &fraction);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    HemispherePoints.clear();
    SampleSkyVisibility({0, 100, 0}, &average, &fraction);
    EXPECT_FLOAT_EQ(fraction, 0.0f);
}

// The list is filled beforehand, so finding it empty shows that a failed load also drops the old
// directions. The fourth text has one good direction before it breaks off, and that one must not
// be kept.
TEST_F(Lightmap, BadHemisphereFilesLeaveNoDirections) {
    const char* texts[] = {"", "x", "-1\n", "3\n0 1 0\n1 1\n", "99999999\n0 1 0\n", "1\nnan 1 0\n"};
    for (const char* text : texts) {
        HemispherePoints.assign(3, Vec3{0, 1, 0});
        LoadHemispherePoints(WriteText("bad.txt", text).c_str());
        EXPECT_TRUE(HemispherePoints.empty()) << text;
    }
    HemispherePoints.assign(3, Vec3{0, 1, 0});
    LoadHemispherePoints((dir + "/missing.txt").c_str());
    EXPECT_TRUE(HemispherePoints.empty());
}

// The blend is the minutes since the earlier entry over the minutes between the two. At 9:45 the
// entries are 8:30 and 15:00, so it is 75 / 390. From the last entry on, both indices are 11 and
// the blend is 1.
TEST_F(Lightmap, CacheLightmapsPicksTheEntriesAroundTheTime) {
    struct Case {
        int hour, minute, earlier, later;
        float blend;
    } cases[] = {
        {6, 15, 0, 1, 0.5f},           {7, 45, 3, 4, 0.5f},   {9, 45, 5, 6, 75.0f / 390.0f},
        {16, 40, 8, 9, 10.0f / 30.0f}, {19, 0, 11, 11, 1.0f}, {17, 10, 9, 10, 10.0f / 30.0f},
    };
    for (const Case& c : cases) {
        CacheLightmaps(c.hour, c.minute);
        EXPECT_EQ(Lightmaps.earlier, c.earlier) << c.hour << ":" << c.minute;
        EXPECT_EQ(Lightmaps.later, c.later) << c.hour << ":" << c.minute;
        EXPECT_FLOAT_EQ(Lightmaps.blend, c.blend) << c.hour << ":" << c.minute;
        EXPECT_EQ(Lightmaps.loaded, 1);
    }
    // These names belong to the last case, 17:10, so the order of the table matters. Minutes are
    // not padded: 17:00 becomes "17_0".
    EXPECT_STREQ(Lightmaps.names[0], "data\\heightmaps\\3_LM_17_0.tga");
    EXPECT_STREQ(Lightmaps.names[1], "data\\heightmaps\\3_LM_17_30.tga");
}

TEST_F(Lightmap, CacheLightmapsBeforeTheFirstEntryBlendsToZero) {
    // This call leaves a blend of 1 behind, so the 0 expected below must have been set by the
    // second call.
    CacheLightmaps(19, 0);  // (11, 11)
    CacheLightmaps(4, 0);   // (0, 0): no span to divide by
    EXPECT_EQ(Lightmaps.earlier, 0);
    EXPECT_EQ(Lightmaps.later, 0);
    EXPECT_FLOAT_EQ(Lightmaps.blend, 0.0f);
    MapSettings.index = 0;
    Lightmaps = LightmapSelection{};
    CacheLightmaps(9, 45);
    EXPECT_EQ(Lightmaps.loaded, 0);
}

// The file is an 18-byte header and 1024 * 1024 pixels of 4 bytes; the width bytes 0 and 4 read as
// 4 * 256 = 1024. The sampling step is a multiple of 4, so k stays on the first byte of a pixel
// and k + 3 on its last.
TEST_F(Lightmap, NoonLightmapIsSavedAsAWhiteTga) {
    Fill(100);
    std::filesystem::create_directories(dir + "/data/heightmaps");
    GenerateTerrainLightmap("data\\heightmaps\\3_LM_12_0.tga", 12, 0, false);
    std::vector<uint8_t> tga = ReadBytes(dir + "/data/heightmaps/3_LM_12_0.tga");
    ASSERT_EQ(tga.size(), 18u + 1024u * 1024u * 4u);
    EXPECT_EQ(tga[2], 2);   // uncompressed true colour
    EXPECT_EQ(tga[12], 0);  // width 1024, little-endian
    EXPECT_EQ(tga[13], 4);
    EXPECT_EQ(tga[16], 32);
    for (size_t k = 18; k < tga.size(); k += 4099 * 4) {
        ASSERT_EQ(tga[k], 255);
        ASSERT_EQ(tga[k + 3], 255);
    }
    // A folder that does not exist: no file, and nothing half-written.
    GenerateTerrainLightmap("data\\nowhere\\3_AO.tga", 12, 0, false);
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/nowhere"));
}

// The height fills the upper two bytes of a pixel and the road value the lowest: 140 is 0x8C with
// a road of 0xFF, and 90 is 0x5A with no road. A row of 512 * 3 = 1536 bytes is a multiple of 4,
// so the BMP needs no row padding in the expected size.
TEST_F(Lightmap, HeightmapPictureHoldsHeightsAndRoads) {
    Fill(90);
    std::memset(TerrainRoads.bytes, 0, sizeof TerrainRoads.bytes);
    TerrainRoads.bytes[10 * HEIGHT_GRID_SIZE + 20] = 255;
    Height(10, 20) = 140;
    WriteHeightmapTexture();
    std::vector<uint8_t> bmp = ReadBytes(dir + "/heightmap.bmp");
    ASSERT_EQ(bmp.size(), 54u + 512u * 512u * 3u);
    EXPECT_EQ(BmpPixel(bmp, 10, 20), 0x8C8CFFu);
    EXPECT_EQ(BmpPixel(bmp, 0, 0), 0x5A5A00u);
}

}  // namespace
