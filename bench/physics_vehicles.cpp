// Robot vehicles and ragdolls in the physics world: one step of the empty world
// (terrain only), one step with all 64 robot vehicles and 32 ragdolls, and one
// read-back of all 64 vehicles into their robot records.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/game_engine.h"
#include "physics/havok.h"
#include "physics/ragdolls.h"
#include "world/game_world.h"

namespace {

// A gently rolling terrain, the world rebuilt with `robots` vehicles and `ragdolls`
// test ragdolls, left to settle for two seconds.
void BuildWorld(int32_t fps, int32_t robots, int32_t ragdolls) {
    HeightGrid& ground = g_engine.m_heightGrid;
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
            ground.heights[i * HEIGHT_GRID_SIZE + j] = static_cast<uint8_t>(40 + (i / 16 + j / 16) % 7);
        }
    }
    g_engine.m_fps = fps;
    PhysicsRobotCount = robots;
    PlayerRobotIndex = 0;
    CHavok::Initialize();
    CHavok::ResetWorld();
    for (int32_t i = 0; i < ragdolls; ++i) CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    for (int32_t robot = 0; robot < robots; ++robot) CHavok::SetDriverInput(robot, 0.3f, -1.0f, 0, 0);
    for (int i = 0; i < 2 * fps; ++i) CHavok::Step();
}

void TearDownWorld() {
    CHavok::Shutdown();
    PhysicsRobotCount = -1;
    std::memset(g_engine.m_heightGrid.heights, 0, sizeof(g_engine.m_heightGrid.heights));
}

void BM_StepEmptyWorld(benchmark::State& state) {
    BuildWorld(static_cast<int32_t>(state.range(0)), 0, 0);
    for (auto _ : state) CHavok::Step();
    TearDownWorld();
}
BENCHMARK(BM_StepEmptyWorld)->Arg(60)->Arg(15)->Unit(benchmark::kMicrosecond);

void BM_StepWith64VehiclesAnd32Ragdolls(benchmark::State& state) {
    BuildWorld(static_cast<int32_t>(state.range(0)), VEHICLE_SLOT_COUNT, RAGDOLL_SLOT_COUNT);
    for (auto _ : state) CHavok::Step();
    state.counters["vehicles"] = CHavok::World()->VehicleCount();
    state.counters["ragdolls"] = CHavok::World()->SystemCount();
    TearDownWorld();
}
BENCHMARK(BM_StepWith64VehiclesAnd32Ragdolls)->Arg(60)->Arg(15)->Unit(benchmark::kMicrosecond);

void BM_ReadBack64Vehicles(benchmark::State& state) {
    BuildWorld(60, VEHICLE_SLOT_COUNT, 0);
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    for (auto _ : state) {
        for (CRobot& robot : g_world.m_robots) CHavok::UpdateVehicle(&robot);
        benchmark::ClobberMemory();
    }
    TearDownWorld();
}
BENCHMARK(BM_ReadBack64Vehicles)->Unit(benchmark::kMicrosecond);

}  // namespace
