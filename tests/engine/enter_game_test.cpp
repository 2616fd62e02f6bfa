// Entering the game on the recording device with the generated content: the
// order of the loads, full mip chains where asked for, the render set-ups'
// device objects, a missing cube map, the sky colour tables, and the re-making
// of it all after a device reset.
#include <cmath>
#include <cstdio>

#include "contentgen/sky_colours.h"
#include "enter_game_fixture.h"
#include "platform/gfx/recording_device.h"
#include "render/environment_map.h"
#include "render/gpu_particles.h"
#include "render/hdr.h"
#include "render/sky_colours.h"
#include "render/sprite_effects.h"
#include "render/texture_slot.h"
#include "ui/gui.h"
#include "world/game_world.h"

namespace {

// The quoted paths of the texture loads, in order.
std::vector<std::string> TextureLoads(const std::vector<std::string>& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        size_t at = line.find("Loading texture '");
        if (at == std::string::npos) continue;
        // The searched text is 17 characters long with its opening quote, so start is the first
        // character of the path and end is the closing quote.
        size_t start = at + 17, end = line.find('\'', start);
        paths.push_back(line.substr(start, end - start));
    }
    return paths;
}

// Finds each expected entry after the previous one.
void ExpectInOrder(const std::vector<std::string>& seen, const std::vector<std::string>& expected) {
    // Other entries may lie between the expected ones; only their relative order counts.
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < seen.size() && seen[at] != want) ++at;
        ASSERT_LT(at, seen.size()) << "missing or out of order: " << want;
        // Stepping past the match makes a repeated entry need its own load: the three
        // DetailTexture lines below must be matched by three separate ones.
        ++at;
    }
}

void ExpectSize(gfx::Texture* texture, int width, int height, gfx::Format format, const char* what) {
    // A failed ASSERT leaves only this helper, so a missing texture is reported by name and the
    // calling test goes on to its other checks.
    ASSERT_NE(texture, nullptr) << what;
    gfx::SurfaceDesc desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.width, width) << what;
    EXPECT_EQ(desc.height, height) << what;
    EXPECT_EQ(desc.format, format) << what;
}

}  // namespace

TEST_F(EnterGameFixture, LoadsInOrderWithFullChainsWhereMarked) {
    MakeGameFolder();
    // The logged paths stay under lod1 although the setting is 2; the setting shows up as the
    // level of detail of the slots checked further down.
    ConsoleVariables[GV_TEXTURE_LOD].value = 2;
    std::vector<std::string> lines = Enter();
    std::vector<std::string> expected = {
        "data\\textures\\lod1\\reference.bmp",
        "data\\textures\\cubemap.dds",
        "data\\textures\\lod1\\NoLuminance.tga",
        "data\\textures\\lod1\\beam.tga",
        "data\\textures\\lod1\\beamarrow.tga",
        "data\\textures\\lod1\\tracer.tga",
        "data\\textures\\lod1\\lasertracerB.tga",
        "data\\textures\\lod1\\lasertracerR.tga",
        "data\\textures\\environment\\rainparticle.tga",
        "data\\textures\\environment\\raindropsplat.tga",
        "data\\textures\\decals\\illumination_flare_stage1.tga",
        "data\\textures\\decals\\illumination_flare_stage2.tga",
        "data\\textures\\decals\\bullethole1.tga",
        "data\\textures\\decals\\blood1.tga",
        "data\\textures\\decals\\scorch1.tga",
        "data\\textures\\decals\\bulletglass.tga",
        "data\\textures\\lod1\\dustcloud1.tga",
        "data\\textures\\lod1\\DetailTexture.tga",
        "data\\textures\\lod1\\DetailTexture.tga",
        "data\\textures\\lod1\\DetailTexture.tga",
        "data\\textures\\lod1\\lightflare.tga",
    };
    // The caustic frames are numbered from 0 without padding: caust0.bmp, caust1.bmp and so on.
    for (int i = 0; i < CAUSTIC_TEXTURE_COUNT; ++i) {
        char path[64];
        std::snprintf(path, sizeof(path), "data\\textures\\caustics\\caust%d.bmp", i);
        expected.push_back(path);
    }
    for (const char* name : {"sky", "cloudcolor", "ambientcolor", "fogcolor", "suncolor"})
        expected.push_back(std::string("data\\textures\\environment\\") + name + ".tga");
    expected.push_back("data\\textures\\lod1\\MicroDetail.tga");
    ExpectInOrder(TextureLoads(lines), expected);

    // fullChain tells whether the texture must have all its mip levels or just the top one.
    struct Slot {
        EngineTexture slot;
        bool fullChain;
    };
    const Slot slots[] = {
        {ENGINE_TEXTURE_NO_LUMINANCE, false}, {ENGINE_TEXTURE_BEAM, true},
        {ENGINE_TEXTURE_TRACER, true},        {ENGINE_TEXTURE_LASER_TRACER_RED, false},
        {ENGINE_TEXTURE_FLARE_STAGE_2, true}, {ENGINE_TEXTURE_SCORCH, false},
        {ENGINE_TEXTURE_DUST_CLOUD, true},    {ENGINE_TEXTURE_DETAIL_3, true},
        {ENGINE_TEXTURE_LIGHT_FLARE, false},  {ENGINE_TEXTURE_MICRO_DETAIL, true},
    };
    for (const Slot& s : slots) {
        gfx::Texture* texture = g_engine.m_textures[s.slot].GetFlat();
        ASSERT_NE(texture, nullptr) << s.slot;
        gfx::SurfaceDesc desc{};
        texture->GetLevelDesc(0, &desc);
        int full = FullMipLevelCount(desc.width, desc.height);
        // If a full chain were a single level, the two kinds of slot could not be told apart and
        // the next check would prove nothing.
        ASSERT_GT(full, 1) << s.slot;
        EXPECT_EQ(texture->GetLevelCount(), s.fullChain ? full : 1) << s.slot;
        EXPECT_EQ(g_engine.m_textures[s.slot].LevelOfDetail(), 2) << s.slot;
        // The texture itself draws from level 2 on; a single level has nothing smaller.
        EXPECT_EQ(texture->GetLOD(), s.fullChain ? 2 : 0) << s.slot;
    }
    for (const CTextureSlot& caustic : g_engine.m_caustics) EXPECT_NE(caustic.GetFlat(), nullptr);
    ASSERT_NE(g_engine.m_cubeMap.Get(), nullptr);
    EXPECT_EQ(g_engine.m_cubeMap.Get()->GetKind(), gfx::TextureKind::Cube);
    ExpectMenuThenLoadingComplete(lines);
}

TEST_F(EnterGameFixture, RenderSetUpsMakeTheirTargetsAtTheirSizes) {
    MakeGameFolder();
    // Marked by hand beforehand, so that the check after Enter shows that entering the game clears
    // the skid marks.
    g_spriteEffects.skidMarks[17].inUse = 1;
    Enter();
    EXPECT_EQ(g_spriteEffects.skidMarks[17].inUse, 0);

    // The back buffer is 800 x 600: a crop of 800 x 600.
    ExpectSize(g_hdr.scene, 800, 600, gfx::Format::A16B16G16R16F, "scene");
    // The sizes follow from the crop: a quarter of 800 x 600 is 200 x 150, and the bright pass
    // adds two texels each way for 202 x 152. An eighth is 100 x 75, which the final bloom uses as
    // it is and the bloom source enlarges by two to 102 x 77.
    ExpectSize(g_hdr.scaledScene, 200, 150, gfx::Format::A16B16G16R16F, "scaled scene");
    ExpectSize(g_hdr.brightPass, 202, 152, gfx::Format::A8R8G8B8, "bright pass");
    ExpectSize(g_hdr.bloomSource, 102, 77, gfx::Format::A8R8G8B8, "bloom source");
    ExpectSize(g_hdr.blooms[0], 100, 75, gfx::Format::A8R8G8B8, "final bloom");
    ExpectSize(g_hdr.toneMaps[3], 64, 64, gfx::Format::R16F, "largest tone map");
    ExpectSize(g_hdr.stars[11], 200, 150, gfx::Format::A16B16G16R16F, "last star");
    CHDR::Init();  // start-up's part: the light and the glare
    EXPECT_STREQ(g_hdr.currentGlare.name, "Natural Bloom");
    EXPECT_FLOAT_EQ(g_hdr.lightIntensity[0], 40.0f);
    EXPECT_FLOAT_EQ(g_hdr.lightIntensity[3], 1.0f);

    ExpectSize(g_engine.m_projective.lightMap, 2048, 2048, gfx::Format::A8R8G8B8, "light map");
    ExpectSize(g_engine.m_projective.smallTarget, 256, 256, gfx::Format::A8R8G8B8, "small target");
    EXPECT_NE(g_engine.m_projective.lightMapDepth, nullptr);
    for (gfx::Texture* map : g_engine.m_shadowMaps.maps) ExpectSize(map, 2048, 2048, gfx::Format::R32F, "shadow map");

    ASSERT_NE(g_environmentMap.cubeTexture, nullptr);
    // The cube keeps a single level, while the 512 x 512 reflection has a full chain: ten levels,
    // from 512 down to 1.
    EXPECT_EQ(g_environmentMap.cubeTexture->GetLevelCount(), 1);
    ExpectSize(g_environmentMap.reflection, 512, 512, gfx::Format::A8R8G8B8, "reflection");
    EXPECT_EQ(g_environmentMap.reflection->GetLevelCount(), FullMipLevelCount(512, 512));
    ASSERT_NE(g_environmentMap.oceanIndices, nullptr);
    // Each triangle takes three indices of two bytes.
    EXPECT_EQ(g_environmentMap.oceanIndices->GetLength(), uint32_t(OCEAN_TRIANGLES * 3 * 2));

    for (gfx::Texture* texture : g_gpuParticles.textures)
        ExpectSize(texture, 128, 128, gfx::Format::A16B16G16R16F, "particle texture");
    ASSERT_NE(g_gpuParticles.renderBuffer, nullptr);
    EXPECT_EQ(g_gpuParticles.renderBuffer->GetLength(), uint32_t(98304 * 28));
    ASSERT_NE(g_engine.m_skyQuad, nullptr);
    EXPECT_EQ(g_engine.m_skyQuad->GetLength(), 208u);
}

// Leaving out one path makes the fixture link that folder file by file, so everything except the
// cube map is still there. The cube map comes second in the load order and MicroDetail last, so
// finding the latter loaded shows that the failure did not stop the rest.
TEST_F(EnterGameFixture, MissingCubeMapIsLoggedAndTheMainMenuStillOpens) {
    MakeGameFolder({"data/textures/cubemap.dds"});
    std::vector<std::string> lines = Enter();
    EXPECT_TRUE(Contains(lines, "CGameEngine::[ERROR: FAILED TO LOAD CUBE MAP!]"));
    EXPECT_EQ(g_engine.m_cubeMap.Get(), nullptr);
    ExpectMenuThenLoadingComplete(lines);
    EXPECT_NE(g_engine.m_textures[ENGINE_TEXTURE_MICRO_DETAIL].Get(), nullptr);
}

TEST_F(EnterGameFixture, SkyTablesGiveTheGeneratedColoursByTimeOfDay) {
    MakeGameFolder();
    Enter();
    // The expected colours come from the content generators, so the test compares what the engine
    // read from the texture files with the images built in memory.
    const content::Image cloud = content::BuildCloudColourImage(), fog = content::BuildFogColourImage();
    const content::Image sun = content::BuildSunColourImage(), ambient = content::BuildAmbientColourImage();
    const content::Image sky = content::BuildSkyImage();
    // The packed colour holds alpha in the top byte, then red, green and blue, while the engine's
    // floats run red, green, blue, alpha. For example 0xFF804020 must give a red of 128 / 255,
    // about 0.502, and an alpha of 1.
    auto expectColour = [](const float* got, uint32_t argb, const std::string& what) {
        EXPECT_NEAR(got[0], ((argb >> 16) & 0xFF) / 255.0f, 1e-6f) << what;
        EXPECT_NEAR(got[1], ((argb >> 8) & 0xFF) / 255.0f, 1e-6f) << what;
        EXPECT_NEAR(got[2], (argb & 0xFF) / 255.0f, 1e-6f) << what;
        EXPECT_NEAR(got[3], (argb >> 24) / 255.0f, 1e-6f) << what;
    };
    struct Time {
        int32_t hour, minute, column;
    };
    // The column is the number of minutes since 06:00 times 255 / 1440, cut to a whole number.
    // Noon is 360 minutes, 63.75, so column 63; 18:00 gives 127.5, so 127; 05:59 is 1439 minutes,
    // 254.8, so 254. The day thus begins at column 0 at six in the morning, and midnight, at 1080
    // minutes, falls in column 191.
    for (const Time& t : {Time{6, 0, 0}, Time{12, 0, 63}, Time{18, 0, 127}, Time{5, 59, 254}}) {
        g_world.m_clock.gameHour = t.hour;
        g_world.m_clock.gameMinute = t.minute;
        // With no storm the current colours must equal the table entries; only then can they be
        // compared directly with the images.
        g_world.m_stormIntensity = 0.0f;
        UpdateDayNightColour();
        std::string at = std::to_string(t.hour) + ":" + std::to_string(t.minute);
        expectColour(g_engine.m_sky.currentCloud, cloud.At(t.column, SKY_COLOUR_ROW), "cloud " + at);
        expectColour(g_engine.m_sky.currentFog, fog.At(t.column, SKY_COLOUR_ROW), "fog " + at);
        expectColour(g_engine.m_sky.currentSun, sun.At(t.column, SKY_COLOUR_ROW), "sun " + at);
        expectColour(g_engine.m_sky.currentAmbient, ambient.At(t.column, SKY_COLOUR_ROW), "ambient " + at);
        // The engine's table is indexed by row and then column, whereas At takes the column first.
        expectColour(g_engine.m_sky.sky[200][t.column], sky.At(t.column, 200), "sky " + at);
    }
    // Noon is brighter than midnight in every generated colour.
    EXPECT_GT(g_engine.m_sky.sun[SKY_COLOUR_ROW][63][0], g_engine.m_sky.sun[SKY_COLOUR_ROW][191][0]);
}

// Covers both ends of the device objects' life: a reset must leave them made again, and a shutdown
// must leave the slots empty with nothing reported as held.
TEST_F(EnterGameFixture, DeviceResetRemakesTheSetUpsAndShutdownLeavesNothingHeld) {
    MakeGameFolder();
    Enter();
    testing::internal::CaptureStdout();
    g_direct3d.ResetDevice(1);
    std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(Contains(lines, "CDirect3D::[Device reset completed succesfully.]"));
    // The reset loads the cube map again, so a failure there would appear in this log as it does
    // when entering the game.
    EXPECT_FALSE(Contains(lines, "FAILED TO LOAD CUBE MAP"));
    EXPECT_NE(g_engine.m_cubeMap.Get(), nullptr);
    EXPECT_NE(g_hdr.scene, nullptr);
    EXPECT_NE(g_engine.m_projective.lightMap, nullptr);
    EXPECT_NE(g_engine.m_shadowMaps.maps[1], nullptr);
    EXPECT_NE(g_environmentMap.cubeTexture, nullptr);
    EXPECT_NE(g_gpuParticles.textures[3], nullptr);

    testing::internal::CaptureStdout();
    // Called here so that its log can be read; TearDown shuts the device down again only if m_d3d
    // is still set.
    g_direct3d.Shutdown();
    std::string shutdown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shutdown.find("still held"), std::string::npos) << shutdown;
    EXPECT_EQ(g_engine.m_cubeMap.Get(), nullptr);
    EXPECT_EQ(g_engine.m_environmentTextures[SKY_TEXTURE_SUN].Get(), nullptr);
}

// Runs the same capture twice: before the game is entered it only logs that the interface is
// missing and writes no file, and afterwards it saves the cube.
TEST_F(EnterGameFixture, EnvironmentCaptureSavesTheCubeOrSaysWhyNot) {
    MakeGameFolder();
    testing::internal::CaptureStdout();
    RenderToEnvMap(&g_engineCore);
    // The capture has to end before Enter is called, because Enter captures standard output itself
    // and GoogleTest allows one such capture at a time.
    std::vector<std::string> before = Lines(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(Contains(before, "m_pRenderToEnvMapInterface == NULL"));
    EXPECT_FALSE(Exists(Path(CUBE_MAP_OUTPUT_PATH)));

    Enter();
    testing::internal::CaptureStdout();
    RenderToEnvMap(&g_engineCore);
    std::vector<std::string> after = Lines(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(Contains(after, "Cubemap save succesful!"));
    EXPECT_TRUE(Exists(Path(CUBE_MAP_OUTPUT_PATH)));
}
