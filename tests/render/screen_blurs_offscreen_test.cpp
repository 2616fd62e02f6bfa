// Depth of field and motion blur over a fixed picture through the OpenGL
// backend offscreen: black and white stripes on the back buffer, and one render
// group, a wall far ahead of the camera covering the right half of the screen.
// Each blur greys the stripes where the wall is and only when its rule says so
// (out of focus; the camera moved and the switch is on); the left half, where
// no world is drawn, stays as it was.
#include <cmath>
#include <vector>

#include "base/console_variables.h"
#include "platform/gfx/math.h"
#include "render/depth_of_field.h"
#include "render/motion_blur.h"
#include "render/screen_effects_fixture.h"

namespace {

constexpr float kWallDistance = 210.0f;  // from the camera

class ScreenBlursOffscreen : public ScreenEffectsOffscreen {
protected:
    void SetUp() override {
        ScreenEffectsOffscreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_direct3d.m_caps.vertexShaderVersion = g_direct3d.m_caps.pixelShaderVersion = 0x300;
        g_direct3d.m_caps.maxSimultaneousTextures = 8;
        g_direct3d.m_d3d = driver;
        g_direct3d.m_displayMode.format = gfx::Format::A8R8G8B8;
        MakeWall();
        Look(0.0f);
    }
    void TearDown() override {
        DepthOfField::ReleaseTargets();
        ReleaseMotionBlur();
        g_direct3d.m_d3d = nullptr;
        ScreenEffectsOffscreen::TearDown();
    }

    // A wall at z = 200 from x 0 to 400: the right half of a 90-degree view from z -10.
    void MakeWall() {
        const int group = CreateRenderGroup("wall", &g_engineCore, 6, 0, 0);
        ASSERT_GE(group, 0);
        int32_t room = 0;
        RenderGroupVertex* v = LockRenderGroup(&g_renderGroupTable[group], &room);
        ASSERT_NE(v, nullptr);
        ASSERT_GE(room, 6);
        const float corners[6][2] = {{0, -400}, {0, 400}, {400, 400}, {0, -400}, {400, 400}, {400, -400}};
        for (int i = 0; i < 6; ++i) {
            v[i] = RenderGroupVertex{};
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].z = kWallDistance - 10.0f;
            v[i].colour = 0xffffffff;
        }
        UnlockRenderGroup(&g_renderGroupTable[group], 6);
    }
    void Look(float eyeX) {
        device->SetTransform(gfx::TransformKind::View,
                             gfx::MatrixLookAtLH(gfx::Vec3{eyeX, 0, -10}, gfx::Vec3{eyeX, 0, 0}, gfx::Vec3{0, 1, 0}));
        device->SetTransform(gfx::TransformKind::Projection,
                             gfx::MatrixPerspectiveFovLH(1.5707963f, float(kWidth) / float(kHeight), 1.0f, 1000.0f));
    }
    // Vertical stripes two pixels wide: a horizontal or any blur greys them.
    void DrawStripes() {
        Fill(0, 0, kWidth, kHeight, 0xff000000);
        for (int x = 0; x < kWidth; x += 4) Fill(x, 0, x + 2, kHeight, 0xffffffff);
    }

    // Changed pixels (green moved by more than 40) on the wall's half, well inside
    // it, and on the empty half, away from the edge between them.
    struct Changes {
        int wall = 0, empty = 0;
    };
    static Changes Compare(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
        Changes c;
        for (int y = 8; y < kHeight - 8; ++y)
            for (int x = 8; x < kWidth - 8; ++x) {
                const size_t at = size_t(y) * kWidth + x;
                const bool changed = std::abs(Green(after[at]) - Green(before[at])) > 40;
                if (x > kWidth / 2 + 12) c.wall += changed;
                if (x < kWidth / 2 - 12) c.empty += changed;
            }
        return c;
    }
};

TEST_F(ScreenBlursOffscreen, DepthOfFieldBlursTheWallOnlyWhenItIsOutOfFocus) {
    ASSERT_TRUE(DepthOfField::CheckCaps());
    EXPECT_EQ(g_depthOfField.size[0], 256);
    EXPECT_EQ(g_depthOfField.size[1], 256);
    const struct {
        float focus;
        bool blurred;
    } cases[] = {{10.0f, true}, {kWallDistance, false}, {900.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        DrawStripes();
        const std::vector<uint32_t> before = Picture();
        DepthOfField::Render(c.focus);
        const Changes changes = Compare(before, Picture());
        if (c.blurred)
            EXPECT_GT(changes.wall, 4000);
        else
            EXPECT_EQ(changes.wall, 0);
        EXPECT_EQ(changes.empty, 0);
    }
}

TEST_F(ScreenBlursOffscreen, DepthOfFieldRefusesADeviceWithoutPixelShaders) {
    g_direct3d.m_caps.pixelShaderVersion = 0;
    EXPECT_FALSE(DepthOfField::CheckCaps());
    EXPECT_EQ(g_depthOfField.effect, nullptr);
}

TEST_F(ScreenBlursOffscreen, MotionBlurSmearsTheWallWhenTheCameraMovesAndTheSwitchIsOn) {
    ConsoleVariables[GV_MOTION_BLUR_AMT].value = 2.0f;
    for (float quality : {1.0f, 2.0f, 0.0f}) {
        SCOPED_TRACE(quality);
        ConsoleVariables[GV_TERRAIN_QUALITY].value = quality > 0.0f ? quality : 1.0f;
        ASSERT_EQ(SetupMotionBlur(), gfx::kOk);
        ConsoleVariables[GV_TERRAIN_QUALITY].value = quality;
        // The first frame has nothing to compare with; a still camera smears nothing.
        for (float eye : {0.0f, 0.0f}) {
            Look(eye);
            DrawStripes();
            const std::vector<uint32_t> before = Picture();
            RenderMotionBlur();
            const Changes still = Compare(before, Picture());
            EXPECT_EQ(still.wall + still.empty, 0);
        }
        Look(10.0f);
        DrawStripes();
        const std::vector<uint32_t> before = Picture();
        RenderMotionBlur();
        const Changes moved = Compare(before, Picture());
        if (quality > 0.0f)
            EXPECT_GT(moved.wall, 4000);
        else
            EXPECT_EQ(moved.wall, 0);
        EXPECT_EQ(moved.empty, 0);
    }
}

TEST_F(ScreenBlursOffscreen, MotionBlurSwitchesItselfOffWithoutTheFormatsItNeeds) {
    ConsoleVariables[GV_TERRAIN_QUALITY].value = 1.0f;
    g_direct3d.m_d3d = nullptr;
    EXPECT_EQ(SetupMotionBlur(), gfx::kFail);
    EXPECT_EQ(ConsoleVariables[GV_TERRAIN_QUALITY].value, 0.0f);
    EXPECT_EQ(g_motionBlur.effect, nullptr);
}

}  // namespace
