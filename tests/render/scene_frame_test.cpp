// The scene on the recording device: the HDR surfaces for several screen sizes,
// the filters' weights, the pass order of a frame, the adaptation once per frame,
// the safe mode, the multisampled float target, the water cells, and the render
// targets and viewport restored after each pass that draws into its own target.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/console_variables.h"
#include "city/terrain_build.h"
#include "render/environment_map.h"
#include "render/hdr.h"
#include "render/projective_textures.h"
#include "render/render_group_pass.h"
#include "render/render_groups.h"
#include "render/scene_hdr_chain.h"
#include "render/scene_light_map.h"
#include "render/scene_render.h"
#include "render/scene_state.h"
#include "render/sky_dome.h"
#include "render/water_surface.h"
#include "render_fixture.h"
#include "world/game_world.h"

namespace {

// The scene effect and the sun's sphere copied into the test's game folder, the
// engine's driver set, and the HDR surfaces made for the device's size.
class SceneFrame : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CopySceneEffectAndSun();
        g_direct3d.m_d3d = driver;
        ResetSceneState();
        CHDR::Init();
    }
    void TearDown() override {
        CHDR::ReleaseSurfaces();
        if (g_hdr.effect) g_hdr.effect->Release();
        g_hdr.effect = nullptr;
        ReleaseProjectiveTextures(&g_engineCore);
        ReleaseWater(&g_engineCore);
        g_direct3d.m_d3d = nullptr;
        RenderFixture::TearDown();
    }

    void MakeSurfaces() {
        ASSERT_EQ(CHDR::CreateSurfaces(device), gfx::kOk);
        gfx::SurfaceDesc back{};
        gfx::Surface* surface = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, &surface), gfx::kOk);
        surface->GetDesc(&back);
        surface->Release();
        ASSERT_EQ(CHDR::ResetSurfaces(device, back), gfx::kOk);
    }

    // Everything a whole frame draws with: the HDR set, the light map, the
    // environment targets and the render groups.
    void MakeFrameResources() {
        MakeSurfaces();
        InitProjectiveTextures(&g_engineCore);
        SetupEnvironmentMap(&g_engineCore);
        CreateVertexDeclarations(&g_engineCore);
        CreateRenderGroups(&g_engineCore);
    }

    // The techniques begun since the log was cleared, in order.
    std::vector<std::string> Techniques() {
        std::vector<std::string> out;
        const std::string prefix = "Begin data/shaders/HDRLighting.fx ";
        for (const std::string& call : Rec()->calls)
            if (call.rfind(prefix, 0) == 0) out.push_back(call.substr(prefix.size()));
        return out;
    }
    static int Count(const std::vector<std::string>& list, const std::string& name) {
        int n = 0;
        for (const std::string& s : list) n += s == name;
        return n;
    }
    static long IndexOf(const std::vector<std::string>& list, const std::string& name, long from = 0) {
        for (size_t i = size_t(from); i < list.size(); ++i)
            if (list[i] == name) return long(i);
        return -1;
    }

    void RenderFrame() {
        CHDR::SetEffectSwitches();
        CHDR::Render(device);
    }
};

struct SizeCase {
    int width, height;
    int crop[2], scaled[2], bright[2], bloomSource[2], bloom0[2];
};

gfx::SurfaceDesc Desc(gfx::Texture* t) {
    gfx::SurfaceDesc d{};
    if (t) t->GetLevelDesc(0, &d);
    return d;
}

// A device of another size for one case.
class SceneSizes : public SceneFrame, public ::testing::WithParamInterface<SizeCase> {
protected:
    bool MakeDevice() override {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = GetParam().width;
        p.backBufferHeight = GetParam().height;
        return driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device) ==
               gfx::kOk;
    }
};

}  // namespace

class SceneSurfaceSizes : public SceneSizes {};

TEST_P(SceneSurfaceSizes, ChainSurfacesFollowTheBackBuffer) {
    const SizeCase& c = GetParam();
    MakeSurfaces();
    EXPECT_EQ(g_hdr.cropWidth, c.crop[0]);
    EXPECT_EQ(g_hdr.cropHeight, c.crop[1]);
    const struct {
        gfx::Texture* texture;
        const int* size;
    } expected[] = {{g_hdr.scaledScene, c.scaled},      {g_hdr.brightPass, c.bright}, {g_hdr.starSource, c.bright},
                    {g_hdr.bloomSource, c.bloomSource}, {g_hdr.blooms[0], c.bloom0},  {g_hdr.stars[0], c.scaled}};
    for (const auto& e : expected) {
        ASSERT_NE(e.texture, nullptr);
        EXPECT_EQ(Desc(e.texture).width, e.size[0]);
        EXPECT_EQ(Desc(e.texture).height, e.size[1]);
    }
    EXPECT_EQ(Desc(g_hdr.scene).width, c.width);
    EXPECT_EQ(Desc(g_hdr.toneMaps[3]).width, 64);
    EXPECT_EQ(Desc(g_hdr.toneMaps[0]).width, 1);
}

std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, SceneSurfaceSizes,
    ::testing::Values(SizeCase{1366, 768, {1360, 768}, {340, 192}, {342, 194}, {172, 98}, {170, 96}},
                      SizeCase{800, 600, {800, 600}, {200, 150}, {202, 152}, {102, 77}, {100, 75}},
                      SizeCase{1023, 767, {1016, 760}, {254, 190}, {256, 192}, {129, 97}, {127, 95}}),
    SizeName);

TEST(SceneFilters, GaussianAndBloomWeightsSumAsSet) {
    gfx::Vec2 offsets[HDR_MAX_SAMPLES] = {};
    gfx::Vec4 weights[HDR_MAX_SAMPLES] = {};
    for (float multiplier : {1.0f, 2.0f}) {
        ASSERT_EQ(GetSampleOffsetsGaussBlur5x5(202, 152, offsets, weights, multiplier), HDR_GAUSS_TAPS);
        float sum = 0.0f;
        for (int i = 0; i < HDR_GAUSS_TAPS; ++i) sum += weights[i].x;
        EXPECT_NEAR(sum, multiplier, 1e-5);
        EXPECT_FLOAT_EQ(offsets[6].x, 0.0f);  // the centre tap
        EXPECT_FLOAT_EQ(offsets[0].y, -2.0f / 152.0f);
    }
    float line[HDR_MAX_SAMPLES] = {};
    ASSERT_EQ(GetSampleOffsetsBloom(100, line, weights, 3.0f, 2.0f), HDR_BLOOM_TAPS);
    const float g0 = 1.0f / std::sqrt(2.0f * 3.14159265f * 9.0f);
    EXPECT_NEAR(weights[0].x, 2.0f * g0, 1e-6);
    EXPECT_FLOAT_EQ(weights[0].w, 1.0f);
    for (int i = 1; i < 8; ++i) {
        EXPECT_FLOAT_EQ(line[i], i / 100.0f);
        EXPECT_FLOAT_EQ(line[i + 7], -line[i]);
        EXPECT_FLOAT_EQ(weights[i + 7].x, weights[i].x);
        EXPECT_LT(weights[i].x, weights[i - 1].x);
    }
    // The whole line sums to about the multiplier: the taps reach 2.3 deviations.
    float sum = 0.0f;
    for (int i = 0; i < HDR_BLOOM_TAPS; ++i) sum += weights[i].x;
    EXPECT_NEAR(sum, 2.0f * 0.98f, 0.05f);

    gfx::Vec2 four[HDR_MAX_SAMPLES] = {};
    GetSampleOffsetsDownScale4x4(800, 600, four);
    EXPECT_FLOAT_EQ(four[0].x, -1.5f / 800.0f);
    EXPECT_FLOAT_EQ(four[15].y, 1.5f / 600.0f);
}

TEST(SceneValues, FogSkyPositionLightShaftsAndWaterLine) {
    const struct {
        float weather;
        float start, end, inverse;
    } fog[] = {{0.0f, 300, 650, 1.0f / 350}, {1.0f, 5, 220, 1.0f / 215}, {0.5f, 152.5f, 435, 0.0037537f}};
    for (const auto& f : fog) {
        gfx::Vec4 v = SceneFogVector(f.weather);
        EXPECT_FLOAT_EQ(v.x, f.start);
        EXPECT_FLOAT_EQ(v.y, f.end);
        EXPECT_NEAR(v.z, f.inverse, 1e-6);
        EXPECT_FLOAT_EQ(v.w, 1.0f);
    }
    EXPECT_FLOAT_EQ(SkyTextureXPosition(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(SkyTextureXPosition(6, 0), 0.0f);
    EXPECT_FLOAT_EQ(SkyTextureXPosition(3, 0), 0.875f);
    // The sun behind the camera slides to the top edge's centre.
    gfx::Vec2 behind = LightScreenSpace(100.0f, 50.0f, 800, 600, 10.0f);
    EXPECT_FLOAT_EQ(behind.x, 0.0f);
    EXPECT_FLOAT_EQ(behind.y, -1.0f);
    gfx::Vec2 ahead = LightScreenSpace(600.0f, 150.0f, 800, 600, -200.0f);
    EXPECT_FLOAT_EQ(ahead.x, 0.5f);
    EXPECT_FLOAT_EQ(ahead.y, -0.5f);
    // The under-water test is strict.
    EXPECT_FALSE(CameraUnderWater(-9.05f, 0.0f, 0.0f));
    EXPECT_TRUE(CameraUnderWater(-9.06f, 0.0f, 0.0f));
}

TEST(SceneLightMap, CameraRegionAndRobotBeams) {
    const gfx::Matrix view = gfx::MatrixLookAtLH({0, 10, 0}, {0, 10, 1}, {0, 1, 0});
    const float low[3] = {0.0f, -10.0f, 0.0f}, high[3] = {0.0f, -60.0f, 0.0f};
    EXPECT_FLOAT_EQ(CameraRegionFor(low, 0.0f, view).side, 475.0f);
    CameraRegion region = CameraRegionFor(high, 0.0f, view);
    EXPECT_FLOAT_EQ(region.side, 1375.0f);
    EXPECT_NEAR(region.centreZ, 1375.0f * 0.45f, 0.5f);  // ahead along +z
    EXPECT_NEAR(region.centreX, 0.0f, 0.01f);

    // A robot's beam turns with its heading and sits 38 units ahead of it.
    g_world.m_robots[3].m_vRotation.y = 0.0f;  // turned by 180 degrees
    g_world.m_robots[3].m_vForward = Vec3{1.0f, 0.0f, 0.0f};
    const LightMapLight beam{100.0f, 200.0f, {0.2f, 1.0f, 1.0f, 0.5f}, 55.0f, 3};
    LightMapVertex v[6];
    ASSERT_EQ(BuildLightVertices(&beam, 1, v, 6), 6);
    float cx = 0.0f, cz = 0.0f;
    for (const LightMapVertex& k : v) {
        cx += k.x / 6.0f;
        cz += k.z / 6.0f;
    }
    EXPECT_NEAR(cx, 138.0f, 0.01f);
    EXPECT_NEAR(cz, 200.0f, 0.01f);
    EXPECT_NEAR(v[0].x, 138.0f + 27.5f, 0.01f);  // the first corner turned half round
    EXPECT_FLOAT_EQ(v[0].c0, 0.2f);
    // No room for a light's six vertices: skipped.
    EXPECT_EQ(BuildLightVertices(&beam, 1, v, 5), 0);
}

TEST(SceneWater, CellsUnderTheWaterLevel) {
    static HeightGrid grid;
    static RenderGroupVertex vertices[WATER_MAX_VERTICES];
    std::memset(grid.heights, 46, sizeof grid.heights);
    EXPECT_EQ(FillWaterVertices(grid, vertices, WATER_MAX_VERTICES), 0);
    std::memset(grid.heights, 45, sizeof grid.heights);
    EXPECT_EQ(FillWaterVertices(grid, vertices, WATER_MAX_VERTICES), 24576);
    // One low sample in cell (3, 5): rows 24..31, columns 40..47.
    std::memset(grid.heights, 200, sizeof grid.heights);
    grid.heights[(8 * 3 + 7) * HEIGHT_GRID_SIZE + 8 * 5] = 10;
    ASSERT_EQ(FillWaterVertices(grid, vertices, WATER_MAX_VERTICES), 6);
    const float x0 = 64.0f * 3 - 2048.0f, z0 = 64.0f * 5 - 2048.0f;
    const float corners[6][2] = {{x0 - 4, z0 - 4}, {x0 + 60, z0 - 4},  {x0 + 60, z0 + 60},
                                 {x0 - 4, z0 - 4}, {x0 + 60, z0 + 60}, {x0 - 4, z0 + 60}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(vertices[i].z, corners[i][1]);
        EXPECT_FLOAT_EQ(vertices[i].y, 45.0f);
        EXPECT_FLOAT_EQ(vertices[i].ny, 1.0f);
        EXPECT_EQ(vertices[i].colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(vertices[i].u0, 3.0f);
        EXPECT_FLOAT_EQ(vertices[i].v0, 5.0f);
    }
    // A sample outside the cell's 8 x 8 (row 32 belongs to cell 4) moves the quad.
    grid.heights[(8 * 3 + 7) * HEIGHT_GRID_SIZE + 8 * 5] = 200;
    grid.heights[(8 * 4) * HEIGHT_GRID_SIZE + 8 * 5] = 10;
    ASSERT_EQ(FillWaterVertices(grid, vertices, WATER_MAX_VERTICES), 6);
    EXPECT_FLOAT_EQ(vertices[0].u0, 4.0f);
}

TEST_F(SceneFrame, WaterGroupIsFilledAndItsSizePrinted) {
    CreateVertexDeclarations(&g_engineCore);
    CreateRenderGroups(&g_engineCore);
    std::memset(g_heightGrid.heights, 200, sizeof g_heightGrid.heights);
    for (int j = 0; j < 16; ++j) g_heightGrid.heights[j] = 0;  // cells (0, 0) and (0, 1)
    BuildWaterVB();
    EXPECT_EQ(g_renderGroupTable[g_renderGroups.waterGroup].vertexCount, 12);
    const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (int i = CONSOLE_LINE_COUNT - 1; i >= 0; --i)
            if (g_engine.m_console.m_lines[i][0]) out.emplace_back(g_engine.m_console.m_lines[i]);
        return out;
    }();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Water Vertex Buffer Size - 12 / 12 [ 4 triangles ]");
}

TEST_F(SceneFrame, FloatTargetOnlyWhereTheDeviceOffersMultisampling) {
    MakeSurfaces();
    EXPECT_EQ(g_hdr.floatTargetSupport, 0);
    EXPECT_EQ(g_hdr.floatTarget, nullptr);
    EXPECT_EQ(g_hdr.luminanceFormat, gfx::Format::R16F);
    CHDR::ReleaseSurfaces();

    gfx::RecordingSettings& s = gfx::RecordingDriverSettings();
    s.multiSampleFormats = {gfx::Format::A16B16G16R16F};
    s.maxMultiSamples = 4;
    s.multiSampleQualityLevels = 3;
    s.unsupportedFormats = {gfx::Format::R16F};
    MakeSurfaces();
    EXPECT_EQ(g_hdr.floatTargetSupport, 1);
    EXPECT_EQ(g_hdr.maxSamples, 4);
    EXPECT_EQ(g_hdr.sampleQuality, 2);
    EXPECT_EQ(g_hdr.luminanceFormat, gfx::Format::R32F);
    ASSERT_NE(g_hdr.floatTarget, nullptr);
    ASSERT_NE(g_hdr.floatTargetDepth, nullptr);
    EXPECT_EQ(Desc(g_hdr.toneMaps[0]).format, gfx::Format::R32F);

    // The scene is drawn into the float target and copied into the scene texture.
    Rec()->calls.clear();
    g_sceneInputs.menuActive = 1;
    RenderFrame();
    EXPECT_EQ(Rec()->CountCalls("StretchRect"), 1);
}

TEST_F(SceneFrame, AFrameDrawsItsPassesInOrder) {
    MakeFrameResources();
    ASSERT_NE(g_hdr.effect, nullptr);
    g_world.m_clock.gameHour = 12;
    DayLightFactor = 1.0f;
    Rec()->calls.clear();
    RenderFrame();
    const std::vector<std::string> t = Techniques();
    const char* const order[] = {"RenderSkydome_Post",
                                 "RenderSkydome",
                                 "RenderNightSkydome",
                                 "RenderSun",
                                 "RenderBackgroundClouds",
                                 "RenderBackgroundScene",
                                 "RenderWater",
                                 "RenderDecals",
                                 "RenderParticle",
                                 "DownScale4x4",
                                 "SampleAvgLum",
                                 "ResampleAvgLumExp",
                                 "CalculateAdaptedLum",
                                 "BrightPassFilter",
                                 "GaussBlur5x5",
                                 "DownScale2x2",
                                 "Bloom",
                                 "FinalScenePassBloom"};
    long last = -1;
    for (const char* name : order) {
        long at = IndexOf(t, name, last + 1);
        EXPECT_GT(at, last) << name;
        if (at >= 0) last = at;
    }
    // The water's reflection draws the sky mirrored before the water itself.
    EXPECT_EQ(Count(t, "RenderSkydome"), 2);
    EXPECT_EQ(Count(t, "Star"), 0);
    // The light map is drawn first, into its own target, and cleared to its base colour.
    EXPECT_GE(Rec()->FindCall("Clear 0x1 ff00ff00"), 0);
    EXPECT_LT(Rec()->FindCall("Clear 0x1 ff00ff00"), Rec()->FindCall("Begin data/shaders/HDRLighting.fx"));
}

TEST_F(SceneFrame, OneAdaptationPerEffectSwitchesEvenWhenTheSceneIsDrawnTwice) {
    MakeFrameResources();
    Rec()->calls.clear();
    CHDR::SetEffectSwitches();
    CHDR::Render(device);
    CHDR::Render(device);
    EXPECT_EQ(Count(Techniques(), "CalculateAdaptedLum"), 1);
    EXPECT_EQ(Count(Techniques(), "FinalScenePassBloom"), 2);
    Rec()->calls.clear();
    RenderFrame();
    EXPECT_EQ(Count(Techniques(), "CalculateAdaptedLum"), 1);
}

TEST_F(SceneFrame, SafeModeClearsToRedAndStillComposes) {
    MakeFrameResources();
    ConsoleVariables[GV_RENDERING_SAFE_MODE].value = 1.0f;
    Rec()->calls.clear();
    RenderFrame();
    const std::vector<std::string> t = Techniques();
    EXPECT_GE(Rec()->FindCall("Clear 0x3 00ff0000"), 0);
    EXPECT_EQ(Count(t, "RenderSkydome"), 0);
    EXPECT_EQ(Count(t, "RenderSkydome_Post"), 0);
    EXPECT_EQ(Count(t, "FinalScenePassBloom"), 1);
    // No light map in safe mode.
    EXPECT_LT(Rec()->FindCall("Clear 0x1 ff00ff00"), 0);
}

TEST_F(SceneFrame, EveryStarTextureIsClearedWithTheChain) {
    Rec()->calls.clear();
    MakeSurfaces();
    // Two adapted luminances, the bloom source, bright pass, star source, three
    // blooms, and the twelve star textures the final pass may sample.
    EXPECT_EQ(Rec()->CountCalls("ColorFill"), 8 + HDR_STAR_COUNT);
}

namespace {

struct DeviceTargets {
    gfx::Surface* target = nullptr;
    gfx::Surface* depth = nullptr;
    gfx::Viewport viewport{};
    void Take(gfx::Device* device) {
        device->GetRenderTarget(0, &target);
        device->GetDepthStencilSurface(&depth);
        device->GetViewport(&viewport);
        if (target) target->Release();
        if (depth) depth->Release();
    }
    bool operator==(const DeviceTargets& o) const {
        return target == o.target && depth == o.depth && viewport.x == o.viewport.x &&
               viewport.width == o.viewport.width && viewport.height == o.viewport.height &&
               viewport.minZ == o.viewport.minZ;
    }
};

}  // namespace

TEST_F(SceneFrame, EarlyReturnsPutBackTargetsAndViewport) {
    MakeFrameResources();
    const gfx::Viewport narrow{10, 20, 300, 200, 0.0f, 1.0f};
    const struct {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> run;
    } cases[] = {
        {"light map without its depth surface",
         [] {
             g_projective.lightMapDepth->Release();
             g_projective.lightMapDepth = nullptr;
         },
         [] { GenerateShadows(0); }},
        {"early depth pass without the information texture",
         [] {
             g_hdr.postProcessing->Release();
             g_hdr.postProcessing = nullptr;
         },
         [] { EarlyZPassPostProcessing(0); }},
        {"planar water without its reflection",
         [] {
             g_environmentMap.reflection->Release();
             g_environmentMap.reflection = nullptr;
         },
         [] { RenderPlanarWater(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetViewport(narrow);
        DeviceTargets before;
        before.Take(device);
        c.breakIt();
        c.run();
        DeviceTargets after;
        after.Take(device);
        EXPECT_TRUE(before == after);
        EXPECT_EQ(after.viewport.width, 300);
    }
}

TEST_F(SceneFrame, TheGroupPassDrawsOnlyTheGroupsWithNoPassOfTheirOwn) {
    MakeFrameResources();
    ASSERT_NE(g_hdr.effect, nullptr);
    DayLightFactor = 1.0f;
    const struct {
        int32_t row;
        bool drawn;
    } rows[] = {
        {RENDER_GROUP_REFERENCE, true},      {RENDER_GROUP_RAIN_SHEET, true}, {RENDER_GROUP_BURNED_METAL, true},
        {RENDER_GROUP_SKY, false},           {RENDER_GROUP_CLOUDS, false},    {RENDER_GROUP_WATER, false},
        {RENDER_GROUP_LIGHTNING, false},     {RENDER_GROUP_NIGHT_SKY, false}, {RENDER_GROUP_BACKGROUND, false},
        {RENDER_GROUP_SCROLLING_SKY, false}, {RENDER_GROUP_PARTICLES, false}, {RENDER_GROUP_FIXED_COUNT, false}};
    for (const auto& r : rows) EXPECT_EQ(GroupPassDraws(r.row), r.drawn) << r.row;

    // Nothing to draw: the pass begins no technique.
    Rec()->calls.clear();
    RenderFrame();
    EXPECT_EQ(Count(Techniques(), "RenderScene"), 0);

    // The storm's rain sheet and the skid marks, by day and by night, after the
    // water and before the decals.
    g_renderGroupTable[RENDER_GROUP_RAIN_SHEET].vertexCount = 48;
    g_renderGroupTable[RENDER_GROUP_REFERENCE].vertexCount = 6;
    for (uint8_t night : {0, 1}) {
        SCOPED_TRACE(int(night));
        g_world.m_clock.isNight = night;
        const char* technique = night ? "RenderSceneNight" : "RenderScene";
        Rec()->calls.clear();
        RenderFrame();
        const std::vector<std::string> t = Techniques();
        EXPECT_EQ(Count(t, technique), 1);
        EXPECT_GT(IndexOf(t, technique), IndexOf(t, "RenderWater"));
        EXPECT_LT(IndexOf(t, technique), IndexOf(t, "RenderDecals"));
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 16"), 1);
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 2"), 1);
    }
    g_world.m_clock.isNight = 0;
    for (int32_t row : {RENDER_GROUP_RAIN_SHEET, RENDER_GROUP_REFERENCE}) g_renderGroupTable[row].vertexCount = 0;
}
