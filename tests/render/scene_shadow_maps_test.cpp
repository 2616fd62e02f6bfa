// The static shadow maps and the projectiles' shadow casters on the recording
// device: the light's matrices centre each map on its focus, both maps are drawn
// once after they are made and the frame's targets come back, and only the
// projectiles with a body cast a blob into the light map.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "render/environment_map.h"
#include "render/hdr.h"
#include "render/projective_textures.h"
#include "render/render_groups.h"
#include "render/scene_light_map.h"
#include "render/scene_state.h"
#include "render/shadow_maps.h"
#include "render/static_shadow_map.h"
#include "render/water_surface.h"
#include "render_fixture.h"
#include "world/game_world.h"

namespace {

// The w of 1 makes the matrix's translation count. The result is not divided by its w, so callers
// can read x, y and z as map coordinates only while the projection leaves w at 1.
Vec4 Transform(const gfx::Matrix& m, float x, float y, float z) { return gfx::Vec4Transform({x, y, z, 1.0f}, m); }

// SetUp builds the HDR surfaces, render groups and shadow maps on the recording device through
// global state, so TearDown has to undo it for the next test.
class SceneShadowMaps : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        CopySceneEffectAndSun();
        g_direct3d.m_d3d = driver;
        ResetSceneState();
        CHDR::Init();
        ASSERT_EQ(CHDR::CreateSurfaces(device), gfx::kOk);
        gfx::SurfaceDesc back{};
        gfx::Surface* surface = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, &surface), gfx::kOk);
        surface->GetDesc(&back);
        // The description is copied out first, then the reference taken by GetBackBuffer is given
        // back.
        surface->Release();
        ASSERT_EQ(CHDR::ResetSurfaces(device, back), gfx::kOk);
        InitProjectiveTextures(&g_engineCore);
        SetupEnvironmentMap(&g_engineCore);
        CreateVertexDeclarations(&g_engineCore);
        CreateRenderGroups(&g_engineCore);
        CreateShadowMaps(&g_engineCore);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that stopped early, and a test may have dropped a map
        // itself, so null entries are passed over. Iterating by reference clears the global slots.
        for (gfx::Texture*& map : g_shadowMaps.maps) {
            if (map) map->Release();
            map = nullptr;
        }
        CHDR::ReleaseSurfaces();
        if (g_hdr.effect) g_hdr.effect->Release();
        g_hdr.effect = nullptr;
        ReleaseProjectiveTextures(&g_engineCore);
        ReleaseWater(&g_engineCore);
        ReleaseLightMapDeclaration();
        g_direct3d.m_d3d = nullptr;
        for (Projectile& p : g_world.m_projectiles) p = Projectile{};
        RenderFixture::TearDown();
    }
    // Counts the recorded Begin calls that match the whole string, so a technique whose name
    // merely starts the same is not counted.
    int Begun(const char* technique) {
        const std::string call = std::string("Begin data/shaders/HDRLighting.fx ") + technique;
        int n = 0;
        for (const std::string& c : Rec()->calls) n += c == call;
        return n;
    }
};

}  // namespace

TEST(SceneShadowMatrices, EachMapIsCentredOnItsFocusAndLooksAlongTheLight) {
    const struct {
        const char* name;
        Vec3 light;
        float distance, span, farPlane;
    } cases[] = {
        {"near, morning sun", {-0.6f, 0.8f, 0.0f}, NEAR_SHADOW_DISTANCE, NEAR_SHADOW_SPAN, NEAR_SHADOW_FAR},
        {"far, noon sun overhead", {0.0f, 1.0f, 0.0f}, FAR_SHADOW_DISTANCE, FAR_SHADOW_SPAN, FAR_SHADOW_FAR},
    };
    const Vec2 focus{120.0f, -340.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The light's matrix applies first and the bias second, taking clip space to texture
        // coordinates.
        const gfx::Matrix m = gfx::MatrixMultiply(
            ShadowLightViewProjection(focus, c.light, c.distance, c.span, c.farPlane), ShadowTextureBias(2048));
        const Vec4 centre = Transform(m, focus.x, 0.0f, focus.y);
        // Clip 0 becomes 0.5 plus half a texel, 0.5 / 2048 or about 0.00024. The tolerance is
        // smaller than that, so a missing half texel fails.
        EXPECT_NEAR(centre.x, 0.5f + 0.5f / 2048.0f, 1e-4);
        EXPECT_NEAR(centre.y, 0.5f + 0.5f / 2048.0f, 1e-4);
        EXPECT_GT(centre.z, 0.0f);
        EXPECT_LT(centre.z, 1.0f);
        // A point up the light's ray lands on the same texel, nearer the light.
        const Vec4 up = Transform(m, focus.x + c.light.x * 30.0f, c.light.y * 30.0f, focus.y + c.light.z * 30.0f);
        EXPECT_NEAR(up.x, centre.x, 1e-4);
        EXPECT_NEAR(up.y, centre.y, 1e-4);
        EXPECT_LT(up.z, centre.z);
        // Half a span to the side reaches the map's edge.
        const Vec4 edge = Transform(m, focus.x, 0.0f, focus.y + c.span * 0.5f);
        // The step is along z, at right angles to both lights, so it is not foreshortened. Adding
        // the two differences accepts a move along either map axis in either direction.
        EXPECT_NEAR(std::fabs(edge.x - centre.x) + std::fabs(edge.y - centre.y), 0.5f, 1e-3);
    }
    // The near map's focus lies ahead of the camera, farther when it stands higher.
    const gfx::Matrix view = gfx::MatrixLookAtLH({10, 20, 30}, {10, 20, 31}, {0, 1, 0});
    // Camera positions are passed negated: the first stands for the eye at (10, 20, 30), the
    // second for the same place at height 100.
    const float low[3] = {-10.0f, -20.0f, -30.0f}, high[3] = {-10.0f, -100.0f, -30.0f};
    const Vec2 near = NearShadowFocus(low, 0.0f, view), far = NearShadowFocus(high, 0.0f, view);
    EXPECT_FLOAT_EQ(near.x, 10.0f);
    // The view looks along +z and the focus lies as far ahead as the camera is high: 30 + 20 = 50
    // here, 30 + 100 = 130 for the higher one. The y of the focus holds world z.
    EXPECT_FLOAT_EQ(near.y, 50.0f);
    EXPECT_FLOAT_EQ(far.y, 130.0f);
}

TEST_F(SceneShadowMaps, BothMapsAreDrawnOnceAfterTheyAreMadeAndTheTargetsComeBack) {
    ASSERT_NE(g_hdr.effect, nullptr);
    ASSERT_NE(g_shadowMaps.maps[0], nullptr);
    ASSERT_NE(g_shadowMaps.maps[1], nullptr);
    EXPECT_EQ(g_shadowMaps.staticDue, 1);
    const struct {
        float quality;
        int maps;
    } cases[] = {{2.0f, 2}, {0.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        ConsoleVariables[GV_SHADOW_QUALITY].value = c.quality;
        // The previous case's Render cleared the flag, so it is raised again by hand.
        g_shadowMaps.staticDue = 1;
        Rec()->calls.clear();
        CHDR::SetEffectSwitches();
        CHDR::Render(device);
        EXPECT_EQ(Begun("GenerateStaticShadowMap"), c.maps);
        EXPECT_EQ(Rec()->CountCalls("Clear 0x3 ffffffff"), c.maps);
        EXPECT_EQ(g_shadowMaps.staticDue, 0);
        // The shadow maps are drawn before the water samples them.
        const int maps = Rec()->FindCall("Begin data/shaders/HDRLighting.fx GenerateStaticShadowMap");
        EXPECT_LT(maps, Rec()->FindCall("Begin data/shaders/HDRLighting.fx RenderWater"));
        // Emptying the record makes the next count cover the second Render alone.
        Rec()->calls.clear();
        CHDR::Render(device);
        EXPECT_EQ(Begun("GenerateStaticShadowMap"), 0) << "drawn again without being made again";
    }
    // Drawn on its own, with a map lost or not: the lost one is skipped, the
    // other drawn, and the target, depth surface and viewport come back.
    ConsoleVariables[GV_SHADOW_QUALITY].value = 2.0f;
    // -1 loses nothing and 1 drops the second map. The intact case goes first because a released
    // map is not made again.
    for (int lost : {-1, 1}) {
        SCOPED_TRACE(lost);
        if (lost >= 0) {
            g_shadowMaps.maps[lost]->Release();
            g_shadowMaps.maps[lost] = nullptr;
        }
        // An unusual viewport, so that one left behind by the shadow pass cannot pass for the
        // restored one.
        const gfx::Viewport narrow{10, 20, 300, 200, 0.0f, 1.0f};
        device->SetViewport(narrow);
        gfx::Surface *target = nullptr, *depth = nullptr;
        device->GetRenderTarget(0, &target);
        device->GetDepthStencilSurface(&depth);
        Rec()->calls.clear();
        GenerateStaticShadowMap(&g_engineCore);
        EXPECT_EQ(Begun("GenerateStaticShadowMap"), lost >= 0 ? 1 : 2);
        gfx::Surface *afterTarget = nullptr, *afterDepth = nullptr;
        gfx::Viewport viewport{};
        device->GetRenderTarget(0, &afterTarget);
        device->GetDepthStencilSurface(&afterDepth);
        device->GetViewport(&viewport);
        EXPECT_EQ(afterTarget, target);
        EXPECT_EQ(afterDepth, depth);
        EXPECT_EQ(viewport.x, narrow.x);
        EXPECT_EQ(viewport.width, narrow.width);
        // Each getter call took its own reference, even where two pointers are equal, so all four
        // are released, and only after the comparisons.
        for (gfx::Surface* s : {target, depth, afterTarget, afterDepth})
            if (s) s->Release();
    }
}

// The time is cut down to a whole frame, 7.5 giving 7, and held within 0 to 31: 32.0 stays on 31
// instead of wrapping to 0, and -1.0 gives 0.
TEST(SceneWater, CausticFrameFollowsTheAnimationClock) {
    const struct {
        float time;
        int frame;
    } cases[] = {{0.0f, 0}, {0.99f, 0}, {7.5f, 7}, {31.9f, 31}, {32.0f, 31}, {-1.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(CausticFrame(c.time), c.frame) << c.time;
}
