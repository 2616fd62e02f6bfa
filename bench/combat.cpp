// The battle's per-tick cost: 2,000 projectiles in flight and 6,000 soldiers
// updated, on a virtual clock with frames of 1/30 s.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/console_variables.h"
#include "base/timer.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "game_folder_device.h"
#include "models/milkshape_model.h"
#include "physics/havok.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/os/virtual_clock.h"
#include "render/infantry_render.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/projectiles.h"

namespace {

struct BattleClock {
    BattleClock() {
        os::SetClock(&clock);
        timer = new Win32Timer();  // after the clock, so it counts virtual time
        g_engine.m_pTimer = timer;
        InstallWorldHost(&g_engine);
        g_engine.m_gui.m_menuActive = 0;
        g_engine.m_frameFactor = 1.0;
        g_engine.m_camPos[1] = -3000.0f;
    }
    ~BattleClock() {
        g_engine.m_pTimer = nullptr;
        delete timer;
        os::SetClock(nullptr);
    }
    os::VirtualClock clock;
    Win32Timer* timer = nullptr;
};

// Every record flying high above the field, bullets, rockets, shells, flares and
// lasers mixed, so none ends during the run; 32 robots stand in the way.
void FillProjectiles() {
    ClearProjectiles(&g_world);
    for (int i = 0; i < WORLD_PROJECTILE_COUNT; ++i) {
        const int32_t kinds[] = {PROJECTILE_BULLET,      PROJECTILE_ROCKET,      PROJECTILE_SHELL,
                                 PROJECTILE_LASER_TEAM0, PROJECTILE_LASER_TEAM1, PROJECTILE_FLARE};
        const float x = static_cast<float>(i % 40) * 20.0f - 400.0f;
        const float z = static_cast<float>(i / 40) * 20.0f - 500.0f;
        AddProjectile(&g_world, x, 500.0f, z, 0.0f, 0.0f, 1.0f, 0.001f, kinds[i % 6], i % 2, -1);
    }
}

void PlaceRobots() {
    for (int r = 0; r < WORLD_ROBOT_COUNT; ++r) {
        CRobot& robot = g_world.m_robots[r];
        robot = CRobot{};
        robot.m_bInUse = r < 32 ? 1 : 0;
        robot.m_iIndex = r;
        robot.m_iTeam = static_cast<int8_t>(r % 2);
        robot.m_fArmor = robot.m_fEnergy = 100.0f;
        robot.m_vPosition = Vec3{static_cast<float>(r * 10 - 160), 0.0f, static_cast<float>(r * 7 - 100)};
    }
}

void UpdateProjectilesPerTick(benchmark::State& state) {
    BattleClock battle;
    PlaceRobots();
    FillProjectiles();
    for (auto _ : state) {
        UpdateProjectiles();
        state.PauseTiming();
        // Keep the pool full: shots that ended are fired again.
        for (Projectile& p : g_world.m_projectiles) {
            if (p.m_bInUse) continue;
            FillProjectiles();
            break;
        }
        state.ResumeTiming();
    }
    state.counters["projectiles"] = WORLD_PROJECTILE_COUNT;
}
BENCHMARK(UpdateProjectilesPerTick);

// One update step of the whole table (the clock moves 40 ms, past the 30 ms the
// update waits for); soldiers fire, and killed ones are brought back between runs.
void UpdateInfantryPerTick(benchmark::State& state) {
    BattleClock battle;
    std::srand(3);
    PlaceRobots();
    ConsoleVariables[GV_O_HUMANS].value = 1.0f;
    InfantryCount = INFANTRY_RECORD_COUNT;
    InfantryPlaced = 0;
    // Each run's clock starts again at 0, and so must the update's last time, or
    // a run would wait out the one before it without updating.
    InfantryUpdateTime = 0.0;
    InfantryAnimTime = 0.0;
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    for (auto _ : state) {
        battle.clock.Advance(40.0);
        UpdateInfantry();
        state.PauseTiming();
        ClearProjectiles(&g_world);
        for (int32_t i = 0; i < INFANTRY_RECORD_COUNT; ++i) {
            const InfantryRecord& soldier = g_world.m_infantry[i];
            if (soldier.m_iState == INFANTRY_DEAD)
                SpawnInfantry(soldier.m_vPosition[0], 0.0f, soldier.m_vPosition[2], soldier.m_iTeam);
        }
        state.ResumeTiming();
    }
    int32_t standing = 0;
    for (int32_t i = 0; i < INFANTRY_RECORD_COUNT; ++i) standing += g_world.m_infantry[i].m_iState != INFANTRY_DEAD;
    state.counters["soldiers"] = standing;
}
BENCHMARK(UpdateInfantryPerTick);

const char kInstancedEffect[] =
    "param float4 gInstancedPositions[32]\n"
    "technique InstancedHumans\n"
    "  pass P0\n"
    "    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
    "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n"
    "  end\n"
    "end\n";

// The drawing of all 6,000 soldiers standing within sight of the camera on the
// recording device: the visible list, the batches of 32 and their draws.
void DrawInfantryInstanced(benchmark::State& state) {
    BattleClock battle;
    GameFolderDevice game(state, 320, 240);
    gfx::Effect* effect = nullptr;
    const bool ready = game.device &&
                       game.device->CreateEffect(kInstancedEffect, sizeof kInstancedEffect - 1, "humans.fx", &effect,
                                                 nullptr) == gfx::kOk &&
                       LoadHumanDataOn(game.device) == 1;
    if (game.device && !ready) state.SkipWithError("no effect or soldier model");
    if (ready) {
        InfantryDrawing.effect = effect;
        ConsoleVariables[GV_O_HUMANS].value = 1.0f;
        InfantryCount = INFANTRY_RECORD_COUNT;
        PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
        g_engine.m_camPos[1] = 0.0f;
        for (int32_t i = 0; i < INFANTRY_RECORD_COUNT; ++i) {
            InfantryRecord& s = g_world.m_infantry[i];
            s.m_vPosition[0] = static_cast<float>(i % 100) * 3.0f - 150.0f;
            s.m_vPosition[2] = static_cast<float>(i / 100) * 3.0f - 90.0f;
            s.m_iTeam = static_cast<int8_t>(i < INFANTRY_RECORD_COUNT / 2 ? 0 : 1);
            s.m_iState = static_cast<uint8_t>(i % 3 == 2 ? INFANTRY_DEAD : i % 3);
        }
        int32_t draws = 0;
        for (auto _ : state) draws = RenderInfantry(0);
        state.counters["draws"] = draws;
    }
    ReleaseHumanData();
    InfantryModel.Clear();
    InfantryDrawing = InfantryDrawSetup{};
    if (effect) effect->Release();
}
BENCHMARK(DrawInfantryInstanced);

}  // namespace
