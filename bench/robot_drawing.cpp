// The robots' pass on the recording device: 64 robots of every chassis and
// weapon spread from the camera out to the far distances (whole robots near,
// chassis alone far), drawn with the robot effect and the model table loaded
// from the built game folder.
#include <benchmark/benchmark.h>

#include "base/timer.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "game_folder_device.h"
#include "physics/havok.h"
#include "platform/os/virtual_clock.h"
#include "render/render_groups.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/world_objects.h"

namespace {

// 64 robots on rings of 8 around the camera, 25 to 400 units out.
void PlaceRobotsAroundTheCamera() {
    const int32_t chassis[4] = {3, 4, 5, 7};
    const int32_t weapons[3] = {17, 18, 19};
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
        CRobot& r = g_world.m_robots[i];
        r = CRobot{};
        r.m_iIndex = i;
        r.m_bInUse = 1;
        r.m_bVisible = 1;
        r.m_iTeam = static_cast<int8_t>(i % 2);
        r.m_Parts[0].m_iModel = chassis[i % 4];
        r.m_Parts[1].m_iModel = weapons[i % 3];
        const float distance = 25.0f + 50.0f * static_cast<float>(i / 8);
        const float x = (i % 8 < 4 ? 1.0f : -1.0f) * distance * static_cast<float>(i % 4 + 1) * 0.25f;
        const float z = (i % 2 == 0 ? 1.0f : -1.0f) * distance;
        r.m_vPosition = Vec3{x, 0.0f, z};
    }
}

void RenderRobotPass(benchmark::State& state) {
    os::VirtualClock clock;
    os::SetClock(&clock);
    Win32Timer timer;
    g_engine.m_pTimer = &timer;
    GameFolderDevice game(state, 800, 600);
    if (game.device) {
        gfx::Device* device = game.device;
        g_direct3d.m_device = device;
        InstallWorldHost(&g_engine);
        g_engine.m_gui.m_menuActive = 0;
        for (float& c : g_engine.m_camPos) c = 0.0f;
        InstallRobotRenderer();
        InitRobots();
        PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
        for (EnvironmentBuilding& b : EnvironmentBuildings) b = EnvironmentBuilding{};
        for (Vec3& craft : CraftPositions) craft = Vec3{0.0f, 0.0f, 9000.0f};
        PlaceRobotsAroundTheCamera();
        if (!g_robotEffect || RobotModel[3].m_iTriangles[0] == 0) {
            state.SkipWithError("no robot effect or chassis model in the game folder");
        } else {
            gfx::RecordingDevice* recording = game.Recording();
            recording->calls.clear();
            RenderRobots(-1, 0);  // one pass counted (the call log keeps only the latest calls)
            state.counters["draws per pass"] = recording->CountCalls("DrawPrimitive ");
            for (auto _ : state) RenderRobots(-1, 0);
        }
        ReleaseRobotResources();
        for (CRobot& r : g_world.m_robots) r = CRobot{};
        g_direct3d.m_device = nullptr;
        ReleaseVertexDeclarations();
    }
    g_engine.m_pTimer = nullptr;
    os::SetClock(nullptr);
}
BENCHMARK(RenderRobotPass)->Unit(benchmark::kMicrosecond);

}  // namespace
