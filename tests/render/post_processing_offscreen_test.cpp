// The screen effects over a fixed picture through the OpenGL backend offscreen:
// a dark back buffer with one white block off the centre, or black and white
// stripes. The glow (through the post-processing effect, and the fixed-function
// way below quality 2) brightens the dark round the block and leaves the far
// corners as they were; the heat haze shifts the stripes inside its source's
// square and nowhere else.
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "render/glow_effect.h"
#include "render/heat_blur.h"
#include "render/post_processing_targets.h"
#include "render/screen_effects_fixture.h"

namespace {

constexpr uint32_t kDark = 0xff202020;

class PostProcessingOffscreen : public ScreenEffectsOffscreen {
protected:
    void SetUp() override {
        ScreenEffectsOffscreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_direct3d.m_caps.numSimultaneousRTs = 1;
    }
    void TearDown() override {
        ReleasePostProcessing();
        ReleasePostProcessingTargets();
        ReleaseHeatBlur();
        ScreenEffectsOffscreen::TearDown();
    }
    // The fixed picture: dark, with a white block in the upper left quarter.
    void DrawBlock() {
        Fill(0, 0, kWidth, kHeight, kDark);
        Fill(40, 30, 80, 60, 0xffffffff);
    }
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kWidth + x]; }
};

TEST_F(PostProcessingOffscreen, TheGlowBrightensRoundTheBlockOnlyAtEitherQuality) {
    for (float quality : {2.0f, 1.0f}) {
        SCOPED_TRACE(quality);
        ConsoleVariables[GV_BLOOM_QUALITY].value = quality;
        ConsoleVariables[GV_GLOW_EFFECT].value = 1.0f;
        ASSERT_EQ(SetupPostProcessing(), gfx::kOk);
        ASSERT_NE(g_postProcessingTargets.effect, nullptr);
        ASSERT_EQ(SetupGlowEffect(), gfx::kOk);
        DrawBlock();
        const std::vector<uint32_t> before = Picture();
        RenderGlowEffect(nullptr, 0);
        const std::vector<uint32_t> after = Picture();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(ConsoleVariables[GV_GLOW_EFFECT].value, 1.0f);
        // Just outside the block's edges on every side the dark has lightened.
        const int outside[4][2] = {{38, 45}, {82, 45}, {60, 28}, {60, 62}};
        for (const auto& p : outside)
            EXPECT_GT(Green(At(after, p[0], p[1])), Green(At(before, p[0], p[1])) + 12) << p[0] << "," << p[1];
        EXPECT_EQ(Green(At(after, 60, 45)), 255);  // the block stays white
        // Far from the block (and where a flipped picture would put it) the dark stays.
        for (const auto& p : std::vector<std::pair<int, int>>{{200, 150}, {240, 20}, {60, 150}, {10, 185}})
            EXPECT_LE(std::abs(Green(At(after, p.first, p.second)) - Green(kDark)), 6) << p.first << "," << p.second;
    }
}

TEST_F(PostProcessingOffscreen, TheHeatHazeShiftsTheStripesInsideItsSourceOnly) {
    ConsoleVariables[GV_BLOOM_QUALITY].value = 2.0f;
    ConsoleVariables[GV_GLOW_EFFECT].value = 1.0f;
    ConsoleVariables[GV_RENDER_HEAT_BLUR].value = 1.0f;
    ConsoleVariables[GV_HIGHLIGHT_THRESHOLD].value = 1.0f;  // no glow: only the haze changes the picture
    ASSERT_EQ(SetupPostProcessing(), gfx::kOk);
    ASSERT_EQ(SetupGlowEffect(), gfx::kOk);
    LoadHeatBlur();
    ASSERT_NE(g_heatBlur.effect, nullptr);
    ASSERT_NE(g_heatBlur.distortion.Get(), nullptr);
    Fill(0, 0, kWidth, kHeight, 0xff000000);
    for (int x = 0; x < kWidth; x += 4) Fill(x, 0, x + 2, kHeight, 0xffffffff);
    const std::vector<uint32_t> before = Picture();
    const HeatSource source{128.0f, 96.0f, 40.0f, 0};
    clock.Advance(100.0);
    RenderGlowEffect(&source, 1);
    const std::vector<uint32_t> after = Picture();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool changed = std::abs(Green(At(after, x, y)) - Green(At(before, x, y))) > 24;
            const bool in = std::abs(x - 128) < 40 && std::abs(y - 96) < 40;
            (in ? inside : outside) += changed ? 1 : 0;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace
