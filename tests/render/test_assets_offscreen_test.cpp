// The test-asset viewer through the OpenGL backend offscreen, as the menu scene
// draws it when its test-asset view is selected: the generated ground and sky
// dome fill the picture (green below, blue above) where the menu scene alone is
// its dark clear. Without the view no asset is loaded.
#include <cstdint>
#include <vector>

#include "base/console_variables.h"
#include "engine/offscreen_match_fixture.h"
#include "render/test_assets.h"

namespace {

class TestAssetsOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        g_engine.m_gui.m_menuActive = 1;             // the menu scene,
        ConsoleVariables[GV_FREELOOK].value = 0.0f;  // its camera circling the origin
    }
    void TearDown() override {
        g_sceneInputs.testAssetView = 0;
        g_engine.m_gui.m_menuActive = 0;
        ConsoleVariables[GV_FREELOOK].value = 1.0f;
        ReleaseAssets();
        OffscreenMatchFixture::TearDown();
    }
    static int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xff); }
    uint32_t At(const std::vector<uint32_t>& p, int x, int y) const { return p[size_t(y) * width + x]; }
};

TEST_F(TestAssetsOffscreen, TheViewerDrawsTheGroundAndTheSkyInsteadOfTheDarkClear) {
    const std::vector<uint32_t> plain = Draw();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_testAssets.loaded, 0);
    EXPECT_EQ(g_testAssets.effect, nullptr);

    g_sceneInputs.testAssetView = 1;
    const std::vector<uint32_t> viewer = Draw();
    ASSERT_EQ(g_testAssets.loaded, 1);
    ASSERT_NE(g_testAssets.effect, nullptr);
    for (int i = 0; i < TEST_ASSET_COUNT; ++i) EXPECT_EQ(RenderableAssets[i].inUse, 1) << i;
    EXPECT_NE(AssetInstances[2].shadowMap, nullptr);

    const uint32_t ground = At(viewer, width / 2, height - 20), sky = At(viewer, width / 2, 20);
    EXPECT_GT(Channel(ground, 8), Channel(ground, 16)) << std::hex << ground;  // green over red
    EXPECT_GT(Channel(ground, 8), Channel(ground, 0)) << std::hex << ground;   // and over blue
    EXPECT_GT(Channel(sky, 0), Channel(sky, 16)) << std::hex << sky;           // blue over red
    EXPECT_GT(Changed(plain, viewer, Point{width / 2, height - 40}, 20), 300);
    EXPECT_GT(Changed(plain, viewer, Point{width / 2, 40}, 20), 300);
}

}  // namespace
