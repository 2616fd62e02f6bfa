// The sun's sphere read from "data\models\sphere0.x": made when the game is
// entered and again after a device reset, drawn in the noon sky when the
// camera faces the sun; without the file the console says so, the sun is not
// drawn and the rest of the re-making after a reset goes on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "city/terrain_build.h"
#include "engine/offscreen_match_fixture.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "render/environment_map.h"
#include "render/render_groups.h"
#include "render/scene_sun_mesh.h"
#include "render/sky_colours.h"
#include "render/tile_mesh_lookup.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

namespace {

TEST_F(EnterGameFixture, TheSunsSphereIsReadAgainAfterAReset) {
    MakeGameFolder();
    Enter();
    EXPECT_TRUE(SunMeshReady());
    g_direct3d.ResetDevice(1);
    EXPECT_TRUE(SunMeshReady());
    g_direct3d.Shutdown();
    EXPECT_FALSE(SunMeshReady());
}

TEST_F(EnterGameFixture, WithoutTheSunsFileTheConsoleSaysSoAndTheResetGoesOn) {
    MakeGameFolder({"data/models/sphere0.x"});
    const std::vector<std::string> entering = Enter();
    EXPECT_TRUE(Contains(entering, "ERROR! Failed to load sphere0.x!"));
    EXPECT_TRUE(Contains(entering, "[100%] Loading Complete..."));
    EXPECT_FALSE(SunMeshReady());
    DrawSunMesh(g_direct3d.m_device);  // draws nothing

    testing::internal::CaptureStdout();
    g_direct3d.ResetDevice(1);
    const std::vector<std::string> reset = Lines(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(Contains(reset, "ERROR! Failed to load sphere0.x!"));
    // The environment map comes after the HDR surfaces: the missing sun does not stop it.
    EXPECT_TRUE(Contains(reset, "CGameEngine::[Ocean water setup successful!]"));
    EXPECT_NE(g_environmentMap.cubeTexture, nullptr);
    EXPECT_FALSE(SunMeshReady());
}

// Offscreen: at noon the sun stands straight above the camera; a camera looking
// steeply up sees it as a white disc in the upper sky, which is gone when the
// sphere is let go.
class SunOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        g_engine.m_camPos[0] = 0.0f;
        g_engine.m_camPos[1] = -260.0f;
        g_engine.m_camPos[2] = 300.0f;
        g_engine.m_camAngles[0] = 80.0f;
        g_engine.m_camAngles[1] = 0.0f;
        g_engine.m_camAngles[2] = 0.0f;
    }

    // The picture after a few noon frames.
    std::vector<uint32_t> DrawNoon() {
        for (int frame = 0; frame < 4; ++frame) {
            g_world.m_clock.gameHour = 12;
            g_world.m_clock.gameMinute = 0;
            g_world.m_clock.clockValue = 0;
            g_world.m_stormIntensity = 0.0f;
            UpdateDayNight();
            UpdateDayNightColour();
            UpdateRenderGroups(&g_engineCore);
            clock.Advance(40.0);
            FrameRender(&g_engine);
        }
        width = g_direct3d.m_backBufferWidth;
        height = g_direct3d.m_backBufferHeight;
        std::vector<uint32_t> pixels = ReadBackBuffer(g_direct3d.m_device, width, height);
        EXPECT_EQ(pixels.size(), size_t(width) * size_t(height));
        return pixels;
    }
    static int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }
    static bool White(uint32_t p) { return Channel(p, 16) >= 250 && Channel(p, 8) >= 250 && Channel(p, 0) >= 250; }

    int width = 0, height = 0;
};

TEST_F(SunOffscreen, TheNoonSunShowsInTheSkyFacingIt) {
    ASSERT_TRUE(SunMeshReady());
    const std::vector<uint32_t> withSun = DrawNoon();
    ReleaseSunMesh();
    const std::vector<uint32_t> without = DrawNoon();
    ASSERT_EQ(withSun.size(), without.size());
    ASSERT_FALSE(withSun.empty());
    // The pixels the sun turned white, and the box around them.
    int turned = 0, left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (!White(withSun[i]) || White(without[i])) continue;
            ++turned;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    std::printf("the sun turned %d pixels white in x %d..%d, y %d..%d\n", turned, left, right, top, bottom);
    EXPECT_GT(turned, 60);
    // One disc in the upper half of the picture, where the sky is.
    EXPECT_LT(right - left, width / 4);
    EXPECT_LT(bottom - top, height / 4);
    EXPECT_LT(bottom, height / 2);
}

}  // namespace
