// The post-processing and glow set-ups on the recording device: the targets'
// sizes, the glow switched off where the device has no simultaneous render
// targets, the glow drawing nothing while switched off, and the releases.
#include <gtest/gtest.h>

#include <string>

#include "base/console_variables.h"
#include "render/glow_effect.h"
#include "render/post_processing_targets.h"
#include "render/render_fixture.h"

namespace {

// Runs the post-processing and glow set-ups without drawing a real picture and judges them by
// return codes, texture widths, log text and recorded calls. The fixture puts an 800 x 600 back
// buffer and one simultaneous render target into the global device state, which the set-ups work
// from. Their results land in the globals g_postProcessingTargets and g_glow, while console
// variables carry the bloom quality and the glow switch. Both releases must run before the base
// fixture lets the device go.
class PostProcessingTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure()) return;
        g_direct3d.m_backBufferWidth = 800;
        g_direct3d.m_backBufferHeight = 600;
        g_direct3d.m_caps.numSimultaneousRTs = 1;
    }
    void TearDown() override {
        // These globals outlive the test, so the textures are released while the device still
        // exists, and the back buffer size goes back to zero afterwards.
        ReleasePostProcessing();
        ReleasePostProcessingTargets();
        g_direct3d.m_backBufferWidth = g_direct3d.m_backBufferHeight = 0;
        RenderFixture::TearDown();
    }
    // Gives -1 for a null texture or a failed description, so a missing target shows up as a wrong
    // width instead of a crash.
    static int Width(gfx::Texture* t) {
        gfx::SurfaceDesc d{};
        return t && t->GetLevelDesc(0, &d) == gfx::kOk ? d.width : -1;
    }
};

TEST_F(PostProcessingTest, TheSetsHaveTheirSizesAndGoWithTheirReleases) {
    std::string log = Logged([] { EXPECT_EQ(SetupPostProcessing(), gfx::kOk); });
    const PostProcessingTargets& t = g_postProcessingTargets;
    EXPECT_EQ(Width(t.informationTextures[0]), 512);
    EXPECT_EQ(Width(t.informationTextures[1]), 512);
    EXPECT_GT(t.informationTextures[0]->GetLevelCount(), 1);
    EXPECT_EQ(Width(t.blurredInformationTexture), 256);
    EXPECT_EQ(Width(t.blurredSceneTextures[0]), 256);
    EXPECT_EQ(Width(t.blurredSceneTextures[1]), 128);
    EXPECT_EQ(Width(t.blurredSceneTextures[2]), 64);
    for (gfx::Surface* s : t.blurredSceneSurfaces) EXPECT_NE(s, nullptr);
    EXPECT_NE(log.find("Creating blurred scene texture 2..."), std::string::npos);

    const struct {
        float quality;
        int small;
    } cases[] = {{1.0f, 256}, {2.0f, 264}};  // 0.33 x 800 from quality 2
    for (const auto& c : cases) {
        ConsoleVariables[GV_BLOOM_QUALITY].value = c.quality;
        // The second case sets up again while the first case's textures are still held, so a width
        // of 264 after 256 also shows that the old set was replaced. The scene copy keeps the full
        // 800 at either quality.
        ASSERT_EQ(SetupGlowEffect(), gfx::kOk);
        EXPECT_EQ(Width(g_glow.sceneCopy), 800);
        EXPECT_EQ(Width(g_glow.backBufferCopy), c.small);
        EXPECT_EQ(Width(g_glow.horizontalBlur), c.small);
        EXPECT_EQ(Width(g_glow.verticalBlur), c.small);
        EXPECT_NE(g_glow.quad, nullptr);
        EXPECT_NE(g_glow.declaration, nullptr);
    }
    ReleasePostProcessing();
    ReleasePostProcessing();  // empty slots are skipped
    EXPECT_EQ(g_glow.sceneCopy, nullptr);
    EXPECT_EQ(g_glow.quad, nullptr);
    ReleasePostProcessingTargets();
    EXPECT_EQ(g_postProcessingTargets.informationTextures[0], nullptr);
}

TEST_F(PostProcessingTest, WithoutSimultaneousTargetsTheGlowIsSwitchedOffAndDrawsNothing) {
    g_direct3d.m_caps.numSimultaneousRTs = 0;
    ConsoleVariables[GV_GLOW_EFFECT].value = 1.0f;
    std::string log = Logged([] { EXPECT_NE(SetupGlowEffect(), gfx::kOk); });
    EXPECT_NE(log.find("Post-process glow effect disabled, not enough render targets..."), std::string::npos);
    EXPECT_EQ(ConsoleVariables[GV_GLOW_EFFECT].value, 0.0f);
    EXPECT_EQ(g_glow.sceneCopy, nullptr);
    // Emptying the record after the refused set-up means that whatever is found below could only
    // come from RenderGlowEffect.
    Rec()->calls.clear();
    RenderGlowEffect(nullptr, 0);
    EXPECT_TRUE(Rec()->calls.empty());

    // Switched on again with no set made: the first missing surface is logged
    // and switches it off once more.
    ConsoleVariables[GV_GLOW_EFFECT].value = 1.0f;
    log = Logged([] { RenderGlowEffect(nullptr, 0); });
    EXPECT_NE(log.find("FAILED call to GetSurfaceLevel() 1 in RenderGlowEffect()"), std::string::npos);
    EXPECT_EQ(ConsoleVariables[GV_GLOW_EFFECT].value, 0.0f);
}

}  // namespace
