// The game's scene drawn through the OpenGL backend offscreen: the generated
// content entered as the game enters it, an offline map started, and the frame
// drawn from a fixed camera at several times of day and in a storm. Checked by
// region: sky above, ground below, the pictures differ with the time, and water
// laid over the ground shows its bump map and caustics.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/console_variables.h"
#include "city/terrain_build.h"
#include "engine/offscreen_match_fixture.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "render/environment_map.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "render/sky_colours.h"
#include "render/tile_mesh_lookup.h"
#include "render/water_surface.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

namespace {

struct Mean {
    double r, g, b;
    double Distance(const Mean& o) const { return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b); }
};

class SceneOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Above the middle of the map, looking a little down towards +x and +z,
        // where the sun sets: the horizon lies a third of the way down.
        g_engine.m_camPos[0] = 0.0f;
        g_engine.m_camPos[1] = -260.0f;
        g_engine.m_camPos[2] = 300.0f;
        g_engine.m_camAngles[0] = -10.0f;
        g_engine.m_camAngles[1] = -45.0f;
        g_engine.m_camAngles[2] = 0.0f;
    }

    // Draws a few frames at a clock time and storm value and keeps the last picture.
    void DrawAt(int hour, int minute, float storm) {
        for (int frame = 0; frame < 4; ++frame) {
            g_world.m_clock.gameHour = hour;
            g_world.m_clock.gameMinute = minute;
            g_world.m_clock.clockValue = minute;
            g_world.m_stormIntensity = storm;
            UpdateDayNight();
            g_world.m_stormIntensity = storm;
            UpdateDayNightColour();
            UpdateRenderGroups(&g_engineCore);
            clock.Advance(40.0);
            FrameRender(&g_engine);
        }
        width = g_direct3d.m_backBufferWidth;
        height = g_direct3d.m_backBufferHeight;
        pixels = ReadBackBuffer(g_direct3d.m_device, width, height);
        ASSERT_EQ(pixels.size(), size_t(width) * height);
    }

    // The mean colour of a region given in hundredths of the picture's width and height.
    Mean MeanOf(int left, int top, int right, int bottom) const {
        const int x0 = width * left / 100, x1 = width * right / 100;
        const int y0 = height * top / 100, y1 = height * bottom / 100;
        Mean m{0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t p = pixels[size_t(y) * width + x];
                m.r += (p >> 16) & 0xFF;
                m.g += (p >> 8) & 0xFF;
                m.b += p & 0xFF;
            }
        double n = double(x1 - x0) * double(y1 - y0);
        return {m.r / n, m.g / n, m.b / n};
    }
    Mean Sky() const { return MeanOf(30, 3, 70, 30); }
    // The white pixels (every channel 250 or more) of a region given as in MeanOf.
    int WhiteIn(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = height * top / 100; y < height * bottom / 100; ++y)
            for (int x = width * left / 100; x < width * right / 100; ++x) {
                uint32_t p = pixels[size_t(y) * width + x];
                n += ((p >> 16) & 0xFF) >= 250 && ((p >> 8) & 0xFF) >= 250 && (p & 0xFF) >= 250;
            }
        return n;
    }
    // Where the sun stands at 17:00 for this camera: ahead, a little above the horizon.
    int SunWhite() const { return WhiteIn(42, 5, 58, 36); }
    Mean Ground() const { return MeanOf(35, 80, 65, 97); }
    // How much neighbouring pixels of a region differ, on average over the channels.
    double Roughness(int left, int top, int right, int bottom) const {
        double sum = 0.0;
        long n = 0;
        for (int y = height * top / 100; y < height * bottom / 100; ++y)
            for (int x = width * left / 100 + 1; x < width * right / 100; ++x) {
                const uint32_t a = pixels[size_t(y) * width + x], b = pixels[size_t(y) * width + x - 1];
                for (int shift = 0; shift <= 16; shift += 8)
                    sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                ++n;
            }
        return n > 0 ? sum / double(n) / 3.0 : 0.0;
    }

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

}  // namespace

TEST_F(SceneOffscreen, SkyAndGroundAreDrawnAndDifferAtNoon) {
    DrawAt(12, 0, 0.0f);
    ASSERT_FALSE(HasFatalFailure());
    const Mean sky = Sky(), ground = Ground();
    std::printf("noon sky %.1f %.1f %.1f ground %.1f %.1f %.1f\n", sky.r, sky.g, sky.b, ground.r, ground.g, ground.b);
    EXPECT_GT(sky.r + sky.g + sky.b, 60.0) << "the sky is drawn";
    EXPECT_GT(ground.r + ground.g + ground.b, 30.0) << "the ground is drawn";
    EXPECT_GT(sky.Distance(ground), 20.0) << "sky and ground differ";
}

TEST_F(SceneOffscreen, TimesOfDayAndTheStormLookDifferent) {
    std::vector<Mean> skies;
    const struct {
        int hour;
        float storm;
    } moments[] = {{6, 0.0f}, {12, 0.0f}, {18, 0.0f}, {12, 1.0f}};
    for (const auto& m : moments) {
        DrawAt(m.hour, 0, m.storm);
        ASSERT_FALSE(HasFatalFailure());
        skies.push_back(Sky());
        std::printf("%02d:00 storm %.0f: sky %.1f %.1f %.1f\n", m.hour, m.storm, skies.back().r, skies.back().g,
                    skies.back().b);
    }
    for (size_t i = 0; i < skies.size(); ++i)
        for (size_t j = i + 1; j < skies.size(); ++j)
            EXPECT_GT(skies[i].Distance(skies[j]), 3.0) << "moments " << i << " and " << j;
    // Dawn and dusk share the sky's colours; the sun tells them apart. An hour
    // from the horizon it stands above the backdrop: ahead of the camera in the
    // evening, behind it in the morning.
    DrawAt(17, 0, 0.0f);
    ASSERT_FALSE(HasFatalFailure());
    const int evening = SunWhite();
    DrawAt(7, 0, 0.0f);
    ASSERT_FALSE(HasFatalFailure());
    const int morning = SunWhite();
    std::printf("white sun pixels at 17:00 %d, at 07:00 %d\n", evening, morning);
    EXPECT_GT(evening, 60);
    EXPECT_LT(morning * 4, evening);
    // The storm greys the noon sky: its channels close up.
    EXPECT_LT(std::fabs(skies[3].b - skies[3].r), std::fabs(skies[1].b - skies[1].r));
}

// The whole map under the water line: the lower part of the picture is water,
// drawn with its reflection, its bump map and the caustic frames; without the
// bump map and caustics its surface is smooth.
TEST_F(SceneOffscreen, WaterShowsItsBumpMapAndCaustics) {
    std::memset(g_heightGrid.heights, 20, sizeof g_heightGrid.heights);
    ClearTerrainChunkFlags();
    DrawAt(12, 0, 0.0f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(g_renderGroupTable[g_renderGroups.waterGroup].vertexCount, 0);
    const Mean water = Ground();
    const double rippled = Roughness(35, 80, 65, 97);
    g_environmentMap.waterNormal.Clear();
    auto* caustics = g_scenePasses.causticTexture;
    g_scenePasses.causticTexture = nullptr;
    DrawAt(12, 0, 0.0f);
    g_scenePasses.causticTexture = caustics;
    ASSERT_FALSE(HasFatalFailure());
    const double smooth = Roughness(35, 80, 65, 97);
    // The same ground with no water pass.
    ConsoleVariables[GV_WATER_QUALITY].value = 0.0f;
    DrawAt(12, 0, 0.0f);
    ConsoleVariables[GV_WATER_QUALITY].value = 1.0f;
    ASSERT_FALSE(HasFatalFailure());
    const Mean dry = Ground();
    std::printf(
        "water %.1f %.1f %.1f against the dry ground %.1f %.1f %.1f; roughness %.2f with the bump map and "
        "caustics, %.2f without\n",
        water.r, water.g, water.b, dry.r, dry.g, dry.b, rippled, smooth);
    EXPECT_GT(water.Distance(dry), 20.0) << "the water covers the ground";
    EXPECT_GT(rippled, smooth * 1.25);
}
