// The robot tick with 64 robots of two teams on flat open ground, the warm-up
// over: cells, heading, visibility, the AI script's callback (a stand-in script
// that steers and sets waypoints), path following and aiming; on a virtual clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/timer.h"
#include "city/height_grid.h"
#include "devices/lua_engine.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "game/world_outputs.h"
#include "physics/havok.h"
#include "platform/os/virtual_clock.h"
#include "world/game_world.h"
#include "world/robot_ai.h"
#include "world/robot_model_table.h"
#include "world/robot_weapons.h"

namespace {

// Sinks for the tick's shots, cues and driver input, so the measured time holds the robots'
// decisions and not what would act on them.
void NoShot(CGameWorld*, float, float, float, float, float, float, float, int32_t, int32_t, int32_t) {}
void NoCue(const char*, float, float, float) {}
void NoDriving(int32_t, float, float, uint8_t, uint8_t) {}

// An index outside the path, negative or past its end, gets a new random waypoint and neutral
// steering. Otherwise the angle is scaled by 45 and clamped: -22.5 steers -0.5, 90 gives 2 and is
// cut to 1.
const char kScript[] =
    "function GeneralAICallback(message, robot, pathPoint, pointCount, target, angle)\n"
    "  if pathPoint < 0 or pathPoint >= pointCount then\n"
    "    SetWaypoint(math.random(-300, 300), math.random(-300, 300), robot)\n"
    "    ReturnControllerState(0, 0, true, false, robot)\n"
    "    return 0\n"
    "  end\n"
    "  ReturnControllerState(math.max(-1, math.min(1, angle / 45)), -1, false, false, robot)\n"
    "  return 0\n"
    "end\n";

// The library may call this several times while it looks for an iteration count, so each call sets
// up the globals anew and ends by undoing its pointers to locals.
void BM_RobotAITick(benchmark::State& state) {
    const bool withScript = state.range(0) != 0;
    os::VirtualClock clock;
    os::SetClock(&clock);
    Win32Timer timer;
    g_engine.m_pTimer = &timer;
    InstallWorldHost(&g_engine);
    g_engine.m_gui.m_menuActive = 0;
    std::memset(g_heightGrid.heights, 100, sizeof(g_heightGrid.heights));
    std::memset(g_city.walkability.cells, 0, sizeof(g_city.walkability.cells));
    CityWalkability = &g_city.walkability;
    for (int row : {3, 4, 5, 7}) RobotModel[row].m_iKind = ROBOT_KIND_CHASSIS;
    RobotWeaponOutput = RobotWeaponOutputs{NoShot, NoCue};
    RobotDriverInput = NoDriving;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bx_bench_robot_ai";
    const std::filesystem::path start = std::filesystem::current_path();
    if (withScript) {
        std::filesystem::create_directories(dir / "data" / "scripts");
        std::ofstream(dir / "data" / "scripts" / "ArtificialIntelligence_Base.lua") << kScript;
        std::filesystem::current_path(dir);
        InstallRobotScriptHooks();
        CLuaEngine::Init(&g_lua);
    }
    // A fixed seed gives each call the same std::rand sequence.
    std::srand(3);
    RobotCount = WORLD_ROBOT_COUNT;
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
        CRobot& r = g_world.m_robots[i];
        r = CRobot{};
        r.m_iIndex = i;
        r.m_iTeam = int8_t(i < 32 ? 0 : 1);
        r.m_bInUse = 1;
        r.m_fArmor = r.m_fEnergy = 100.0f;
        r.m_Parts[0].m_iModel = 3 + i % 3;
        r.m_Parts[1].m_iModel = 17 + i % 3;
        r.m_fArrivalRadius = 2.1f;
        // Eight columns by eight rows, 40 units apart, from -160 to 120: robot 10 stands at x -80,
        // z -120. Team 0 fills the first four rows.
        r.m_vPosition = Vec3{float(i % 8) * 40.0f - 160.0f, 105.0f, float(i / 8) * 40.0f - 160.0f};
    }
    PhysicsPassCount = 1000;
    // One jump worth about 3,000 of the loop's 33.333 steps, made before timing starts.
    clock.Advance(100000.0);
    for (auto _ : state) {
        // Game time moves by the same step each iteration, however fast the machine runs.
        clock.Advance(33.333);
        RobotAITick();
        benchmark::DoNotOptimize(VisibleRobotCount);
    }
    if (withScript) {
        CLuaEngine::Close(&g_lua);
        // Go back before deleting, as the temporary folder is still the current directory.
        std::filesystem::current_path(start);
        std::filesystem::remove_all(dir);
    }
    for (CRobot& r : g_world.m_robots) r = CRobot{};
    // The timer and clock live on this stack frame, so the globals must let go of them before it
    // returns.
    g_engine.m_pTimer = nullptr;
    os::SetClock(nullptr);
}

}  // namespace

BENCHMARK(BM_RobotAITick)->Arg(0)->Arg(1);
