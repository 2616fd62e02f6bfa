// WorldTick with every pool full beside an empty world: the tick's cost over
// the fixed pools (actors, vehicles, robots, infantry, gangs, debris,
// projectiles, decals), on a virtual clock so game minutes tick as in play.
#include <benchmark/benchmark.h>

#include "base/timer.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "platform/os/virtual_clock.h"
#include "world/game_world.h"

namespace {

void FillPools() {
    for (CActor& a : g_world.m_actors) a.m_bInUse = 1;
    for (CVehicle& v : g_world.m_vehicles) v.m_bInUse = 1;
    for (CRobot& r : g_world.m_robots) r.m_bInUse = 1;
    RobotCount = WORLD_ROBOT_COUNT;
    g_world.m_infantryCount = WORLD_INFANTRY_COUNT;
    InfantryCount = WORLD_INFANTRY_COUNT;
    for (CGang& g : g_world.m_gangs) {
        g.active = 1;
        for (GangMember& m : g.members) m.used = 1;
    }
    for (DebrisPiece& d : g_world.m_debris) d.inUse = 1;
    for (Projectile& p : g_world.m_projectiles) p.m_bInUse = 1;
    for (Decal& d : g_world.m_decals) d.active = 1;
}

void RunTicks(benchmark::State& state, bool full) {
    os::VirtualClock clock;
    os::SetClock(&clock);
    Win32Timer timer;
    g_engine.m_pTimer = &timer;
    InstallWorldHost(&g_engine);
    g_engine.m_gui.m_menuActive = 0;
    SpawnAll();
    if (full) FillPools();
    for (auto _ : state) {
        clock.Advance(33.333);
        WorldTick();
        benchmark::DoNotOptimize(g_world.m_clock.gameMinute);
    }
    g_engine.m_pTimer = nullptr;
    os::SetClock(nullptr);
}

void BM_WorldTickEmpty(benchmark::State& state) { RunTicks(state, false); }
void BM_WorldTickFull(benchmark::State& state) { RunTicks(state, true); }

}  // namespace

BENCHMARK(BM_WorldTickEmpty);
BENCHMARK(BM_WorldTickFull);
