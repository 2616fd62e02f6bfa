// The sky and weather groups refilled from the generated sky-dome model on the
// recording device: the sun by the clock, no weather below the storm threshold,
// lightning at most once in four seconds, and the rain drops spawned per call.
#include <filesystem>
#include <string>

#include "city/terrain_build.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "render/render_groups.h"
#include "render/sky_render_groups.h"
#include "render_fixture.h"

namespace {

class SceneSky : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::create_directory_symlink(fs::path(BX_GAME_DIR) / "data", fs::path(dir) / "data");
        CreateVertexDeclarations(&g_engineCore);
        CreateRenderGroups(&g_engineCore);
        LoadPackageModel("data\\models\\skydome.ms3d", &model);
        ASSERT_GT(model.m_NumGroups, SKY_GROUP_SCROLLING_SKY);
        g_sky = SkyState{};
        g_sky.skyDome = &model;
    }
    void TearDown() override {
        g_sky.skyDome = nullptr;
        RenderFixture::TearDown();
    }

    static SkyFillInputs At(int hour, float storm, double now) {
        SkyFillInputs in{};
        in.hour = hour;
        in.fractionalMinute = 0.0;
        in.frameFactor = 1.0;
        for (float& c : in.cloudColour) c = 1.0f;
        for (float& c : in.ambientColour) c = 0.5f;
        in.stormIntensity = storm;
        in.now = now;
        return in;
    }
    static int32_t Vertices(int32_t row) { return row >= 0 ? g_renderGroupTable[row].vertexCount : -1; }
    static void EmptyGroups() {
        for (int i = 0; i < g_renderGroupCount; ++i) g_renderGroupTable[i].vertexCount = 0;
    }
    static int ActiveDrops() {
        int n = 0;
        for (const RainDrop& d : g_sky.rain) n += d.active;
        return n;
    }

    CModel model;
    const float camera[3] = {-100.0f, -50.0f, -200.0f};  // the camera at (100, 50, 200)
};

}  // namespace

TEST_F(SceneSky, SunFollowsTheClock) {
    const struct {
        int hour;
        float x, y, z;
    } cases[] = {{6, -1.0f, 0.0f, -1.0f}, {12, 0.0f, 1.0f, 0.0f}, {18, 1.0f, 0.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        AddSkyToRenderGroups(camera, SKY_SCALE, At(c.hour, 0.0f, 0.0));
        EXPECT_NEAR(g_sky.sunPosition[0], 100.0f + 125.0f * c.x, 0.01f);
        EXPECT_NEAR(g_sky.sunPosition[1], 50.0f + 125.0f * c.y, 0.01f);
        EXPECT_NEAR(g_sky.sunPosition[2], 200.0f + 125.0f * c.z, 0.01f);
        EXPECT_NEAR(g_sky.lightDirection[1], 20025.0f * c.y, 0.1f);
    }
    EXPECT_FLOAT_EQ(SkyDayFraction(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(SkyDayFraction(6, 0), 0.0f);
    EXPECT_FLOAT_EQ(SkyDayFraction(18, 0), 0.5f);
}

TEST_F(SceneSky, NoWeatherBelowTheStormThreshold) {
    EmptyGroups();
    AddSkyToRenderGroups(camera, SKY_SCALE, At(12, 0.019f, 0.0));
    EXPECT_GT(Vertices(g_renderGroups.skyGroup), 0);
    EXPECT_GT(Vertices(g_renderGroups.nightSkyGroup), 0);
    EXPECT_GT(Vertices(g_renderGroups.backgroundGroup), 0);
    EXPECT_GT(Vertices(g_renderGroups.scrollingCloudsGroup), 0);
    EXPECT_EQ(Vertices(g_renderGroups.skyGroup + 1), 0);  // the storm clouds
    EXPECT_EQ(Vertices(g_renderGroups.lightningGroup), 0);
    EXPECT_EQ(Vertices(g_renderGroups.rainSheetGroup), 0);
    EXPECT_EQ(ActiveDrops(), 0);

    EmptyGroups();
    AddSkyToRenderGroups(camera, SKY_SCALE, At(12, 1.0f, 0.0));
    EXPECT_GT(Vertices(g_renderGroups.skyGroup + 1), 0);
    EXPECT_GT(Vertices(g_renderGroups.rainSheetGroup), 0);
    // At most (9 + 380) x 1 drops in one call, all above the camera.
    EXPECT_GT(ActiveDrops(), 0);
    EXPECT_LE(ActiveDrops(), 389);
    for (const RainDrop& d : g_sky.rain) {
        if (d.active) {
            EXPECT_FLOAT_EQ(d.position[1], 75.0f);
        }
    }
}

TEST_F(SceneSky, LightningFlashesAtLeastFourSecondsApart) {
    double lastFlash = -1e9;
    int flashes = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        EmptyGroups();
        const double now = 10.0 * frame;
        const int before = g_sky.flashes;
        AddSkyToRenderGroups(camera, SKY_SCALE, At(12, 1.0f, now));
        if (g_sky.flashes == before) continue;
        EXPECT_EQ(g_sky.flashes, before + 1);
        EXPECT_GE(now - lastFlash, 4000.0);
        EXPECT_GT(Vertices(g_renderGroups.lightningGroup), 0);
        lastFlash = now;
        ++flashes;
    }
    // Thirty seconds of storm: a handful of flashes, never more than the gap allows.
    EXPECT_GT(flashes, 0);
    EXPECT_LE(flashes, 8);
}

// The terrain replaces the background row with its theme's group; the sky fill
// adds the backdrop to it every frame, so each frame holds exactly one copy and
// never runs out of room, between refills as well as at them.
TEST_F(SceneSky, TheTerrainsBackdropHoldsOneCopyEveryFrame) {
    const int32_t fixedBackground = g_renderGroups.backgroundGroup;
    InitTerrain();
    ASSERT_NE(g_renderGroups.backgroundGroup, fixedBackground);
    const int32_t backdrop = 3 * model.GetGroup(SKY_GROUP_BACKDROP).m_NumTriangles;
    ASSERT_GT(backdrop, 0);
    g_engine.m_console.Reset();
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        UpdateRenderGroups(&g_engineCore);
        AddSkyToRenderGroups(camera, SKY_SCALE, At(12, 0.0f, 33.3 * frame));
        ASSERT_EQ(Vertices(g_renderGroups.backgroundGroup), backdrop);
        clock.Advance(33.3);
    }
    for (const char* line : g_engine.m_console.m_lines)
        EXPECT_EQ(std::string(line).find("Not enough space"), std::string::npos) << line;
    ReleaseTerrainBuffers();
}
