// Robots, a base and a building on the terrain, drawn by the game's frame through
// the OpenGL backend offscreen: the generated content entered as the game enters
// it and an offline map started. Each object is put in front of a fixed camera;
// the picture with the objects differs from the one without them where each of
// them stands on the screen, and only a little in the sky above.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "city/terrain.h"
#include "city/terrain_build.h"
#include "engine/offscreen_match_fixture.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/overlay.h"
#include "game/scene_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "platform/gfx/math.h"
#include "render/render_groups.h"
#include "render/tile_mesh_lookup.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/world_objects.h"

namespace {

// Where a world point falls on the screen, in pixels.
struct ScreenPoint {
    int x, y;
    bool onScreen;
};

class RobotOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Standing 25 above the ground south-west of the map's middle, looking a
        // little down towards +x and +z.
        eye = Vec3{-300.0f, 0.0f, -300.0f};
        eye.y = GetTerrainHeight(eye.x, eye.z) + 25.0f;
        g_engine.m_camPos[0] = -eye.x;
        g_engine.m_camPos[1] = -eye.y;
        g_engine.m_camPos[2] = -eye.z;
        g_engine.m_camAngles[0] = -10.0f;
        g_engine.m_camAngles[1] = -45.0f;
        g_engine.m_camAngles[2] = 0.0f;
    }

    // A point `ahead` along the view and `side` to its right, on the ground.
    Vec3 OnGround(float ahead, float side) const {
        const float f = 0.70710678f;
        const float x = eye.x + ahead * f + side * f, z = eye.z + ahead * f - side * f;
        return Vec3{x, GetTerrainHeight(x, z), z};
    }

    // Clears the world of everything this test draws or might see, then places
    // the objects when asked.
    void Arrange(bool withObjects) {
        for (CRobot& r : g_world.m_robots) r.m_bInUse = 0;
        for (EnvironmentBuilding& b : EnvironmentBuildings) b = EnvironmentBuilding{};
        for (Vec3& craft : CraftPositions) craft = Vec3{0.0f, -5000.0f, 9000.0f};
        for (IcbmRecord& m : IcbmRecords) m.position = Vec3{0.0f, -5000.0f, 9000.0f};
        for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
            TeamBasePositions[b][0] = 1900.0f;
            TeamBasePositions[b][1] = -500.0f;
            TeamBasePositions[b][2] = 1900.0f * float(b * 2 - 1);
        }
        if (!withObjects) return;
        for (int i = 0; i < 2; ++i) {
            CRobot& r = g_world.m_robots[i];
            r.m_bInUse = 1;
            r.m_bVisible = 1;
            r.m_bPhysicsPosed = 0;
            r.m_vPosition = robotAt[i];
            r.m_vPosition.y += 1.5f;
        }
        EnvironmentBuildings[0] = {{buildingAt.x, buildingAt.y, buildingAt.z}, 32};
        TeamBasePositions[0][0] = baseAt.x;
        TeamBasePositions[0][1] = baseAt.y;
        TeamBasePositions[0][2] = baseAt.z;
    }

    std::vector<uint32_t> Draw(bool withObjects) {
        Arrange(withObjects);
        for (int frame = 0; frame < 3; ++frame) {
            g_world.m_clock.gameHour = 12;
            g_world.m_clock.gameMinute = 0;
            UpdateDayNight();
            UpdateDayNightColour();
            UpdateRenderGroups(&g_engineCore);
            for (int i = 0; i < 2 && withObjects; ++i) g_world.m_robots[i].m_bVisible = 1;
            clock.Advance(40.0);
            FrameRender(&g_engine);
        }
        width = g_direct3d.m_backBufferWidth;
        height = g_direct3d.m_backBufferHeight;
        g_direct3d.m_device->GetTransform(gfx::TransformKind::View, &view);
        g_direct3d.m_device->GetTransform(gfx::TransformKind::Projection, &projection);
        return ReadBackBuffer(g_direct3d.m_device, width, height);
    }

    ScreenPoint Project(const Vec3& p) const {
        const Vec4 clip = gfx::Vec3Transform(p, gfx::MatrixMultiply(view, projection));
        if (clip.w <= 0.0f) return {0, 0, false};
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
        const float y = (0.5f - clip.y / clip.w * 0.5f) * float(height);
        const bool on = x >= 0.0f && x < float(width) && y >= 0.0f && y < float(height);
        return {int(x), int(y), on};
    }

    // The pixels of a box around a screen point whose colour moved by more than
    // 40 (summed over the channels) between the two pictures.
    int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, ScreenPoint at, int half) const {
        int n = 0;
        for (int y = at.y - half; y <= at.y + half; ++y)
            for (int x = at.x - half; x <= at.x + half; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint32_t p = a[size_t(y) * width + x], q = b[size_t(y) * width + x];
                int d = 0;
                for (int shift : {16, 8, 0}) d += std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
                n += d > 40 ? 1 : 0;
            }
        return n;
    }

    Vec3 eye;
    Vec3 robotAt[2];
    Vec3 buildingAt, baseAt;
    int width = 0, height = 0;
    gfx::Matrix view = gfx::MatrixIdentity(), projection = gfx::MatrixIdentity();
};

}  // namespace

TEST_F(RobotOffscreen, RobotsABaseAndABuildingStandOnTheTerrainWhereTheyAre) {
    robotAt[0] = OnGround(45.0f, -6.0f);
    robotAt[1] = OnGround(45.0f, 6.0f);
    buildingAt = OnGround(70.0f, 30.0f);
    baseAt = OnGround(160.0f, -50.0f);
    const std::vector<uint32_t> without = Draw(false);
    const std::vector<uint32_t> with = Draw(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(with.size(), size_t(width) * height);
    ASSERT_EQ(without.size(), with.size());

    struct Object {
        const char* name;
        Vec3 at;
        float height;  // the middle of the object above its foot
        int half;      // half the side of the box checked around it, in pixels
    } objects[] = {
        {"robot 0", robotAt[0], 2.0f, 6},
        {"robot 1", robotAt[1], 2.0f, 6},
        {"building", buildingAt, 12.0f, 8},
        {"base", baseAt, 5.0f, 8},
    };
    for (const Object& o : objects) {
        const ScreenPoint p = Project(Vec3{o.at.x, o.at.y + o.height, o.at.z});
        ASSERT_TRUE(p.onScreen) << o.name;
        const int side = 2 * o.half + 1;
        EXPECT_GT(Changed(with, without, p, o.half), side * side / 2)
            << o.name << " at " << p.x << ", " << p.y << " is not drawn there";
    }
    // The sky high above the objects stays as it was.
    const ScreenPoint sky{width / 2, height / 10, true};
    EXPECT_LT(Changed(with, without, sky, 20), 41 * 41 / 10);
}

// The frame-rate line's robot counts and the timing overlay's imposter,
// particle, robot and object/prop times come from the passes that drew: the two
// robots and their draw calls, and on a clock that moves while it is read, time
// spent in each of the four passes.
TEST_F(RobotOffscreen, TheOverlaysFiguresComeFromThePassesThatDrew) {
    struct TickingClock : os::VirtualClock {
        int64_t Counter() override {
            Advance(0.01);
            return VirtualClock::Counter();
        }
    } ticking;
    robotAt[0] = OnGround(45.0f, -6.0f);
    robotAt[1] = OnGround(45.0f, 6.0f);
    buildingAt = OnGround(70.0f, 30.0f);
    baseAt = OnGround(160.0f, -50.0f);
    os::SetClock(&ticking);
    Draw(true);
    os::SetClock(&clock);
    EXPECT_EQ(g_overlayCounters.robotsDrawn, 2);
    EXPECT_GE(g_overlayCounters.robotDrawCalls, 2);
    const double* live = g_engine.m_timing.live;
    for (int slot : {TIMING_IMPOSTER_RENDER, TIMING_PARTICLE_RENDER, TIMING_ROBOT_RENDER, TIMING_OBJECT_RENDER}) {
        EXPECT_GT(live[slot], 0.0) << "timing slot " << slot;
    }
    // Without robots none is counted.
    Draw(false);
    EXPECT_EQ(g_overlayCounters.robotsDrawn, 0);
}
