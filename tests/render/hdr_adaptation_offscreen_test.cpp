// The eye's adaptation in the game's scene through the OpenGL backend
// offscreen: a glow many times brighter than the day lights up the upper part
// of the view (a blast's or a flare's light, drawn into the HDR scene as the
// last of the scene's passes) and stays. The flash washes that part out while
// the eye is adapted to the day; thirty frames later the luminance measurement
// and the adaptation have brought the exposure down to the glow, and at most
// 5 % of the picture is white (luminance 0.98 or more).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/offscreen_match_fixture.h"

namespace {

constexpr float kFrameMs = 33.333332f;
constexpr int kGlowLayers = 24;  // added up in the float scene: a glow of about 24 times white

// A pixel whose luminance is 0.98 or more.
bool White(uint32_t argb) {
    const float r = float((argb >> 16) & 0xFF), g = float((argb >> 8) & 0xFF), b = float(argb & 0xFF);
    return 0.2125f * r + 0.7154f * g + 0.0721f * b >= 0.98f * 255.0f;
}

// The share of white pixels that were not white in `before` (the HUD's texts stay out).
double NewWhiteShare(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
    size_t n = 0;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) n += White(after[i]) && !White(before[i]) ? 1 : 0;
    return after.empty() ? 0.0 : double(n) / double(after.size());
}

double WhiteShare(const std::vector<uint32_t>& picture) {
    return NewWhiteShare(std::vector<uint32_t>(picture.size(), 0u), picture);
}

// Adds white over the upper 40 % of the render target, layer upon layer.
void DrawGlow() {
    gfx::Device* device = g_direct3d.m_device;
    const float w = float(g_direct3d.m_backBufferWidth), h = float(g_direct3d.m_backBufferHeight) * 0.4f;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu},
                            {w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu},
                            {-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu},
                            {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu}};
    device->SetTexture(0, nullptr);
    device->SetFvf(gfx::kFvfXyzRhw | gfx::kFvfDiffuse);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendOne);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    for (int layer = 0; layer < kGlowLayers; ++layer)
        device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(Vertex));
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}

class HdrAdaptationOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        setenv("BX_SEED", "5", 1);  // the same map and so the same view on every run
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        LookAcrossTheMiddle(-12.0f);
        overlays = g_scenePasses.renderWorldOverlays;
    }

    void TearDown() override {
        unsetenv("BX_SEED");
        g_scenePasses.renderWorldOverlays = overlays;
        OffscreenMatchFixture::TearDown();
    }

    // One frame of the match at noon, `ms` after the one before.
    std::vector<uint32_t> Frame(float ms = kFrameMs) {
        g_world.m_clock.gameHour = 12;
        g_world.m_clock.gameMinute = 0;
        UpdateDayNight();
        UpdateDayNightColour();
        UpdateRenderGroups(&g_engineCore);
        clock.Advance(ms);
        FrameRender(&g_engine);
        return ReadBackBuffer(g_direct3d.m_device, g_direct3d.m_backBufferWidth, g_direct3d.m_backBufferHeight);
    }

    void (*overlays)() = nullptr;
};

}  // namespace

TEST_F(HdrAdaptationOffscreen, AGlowWashesOutAtFirstAndNotThirtyFramesLater) {
    // Three seconds of the plain day in three long frames: the eye is adapted to it.
    std::vector<uint32_t> plain;
    for (int frame = 0; frame < 3; ++frame) plain = Frame(1000.0f);
    ASSERT_FALSE(HasFatalFailure());
    g_scenePasses.renderWorldOverlays = [] { DrawGlow(); };
    const std::vector<uint32_t> flash = Frame();
    std::vector<uint32_t> later;
    for (int frame = 1; frame <= 30; ++frame) later = Frame();
    const double atFlash = NewWhiteShare(plain, flash), after = WhiteShare(later);
    std::printf("white in the day %.2f %%, new white at the flash %.2f %%, white 30 frames on %.2f %%\n",
                WhiteShare(plain) * 100.0, atFlash * 100.0, after * 100.0);
    EXPECT_GT(atFlash, 0.3) << "the glow does not wash out the eye adapted to the day";
    EXPECT_LE(after, 0.05);
}
