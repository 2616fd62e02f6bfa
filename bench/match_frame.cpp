// One whole engine frame of an offline match with every pool full, headless on
// the recording device: 64 robots with their vehicles, 6,000 infantry, 2,000
// projectiles in flight and 50,000 live particles, on a virtual clock moving
// 33.3 ms per frame. The pools are topped up between frames (not timed), so every
// frame runs the AI, the physics of the robots' vehicles, world tick, particles
// and the whole drawn frame at full load. Run it on one core (taskset) for the single-core figure.
// The counters split the frame: each frame service's milliseconds, and what is left
// (input, the drawn frame and the rest).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/timer.h"
#include "game/engine_frame.h"
#include "game/world_host.h"
#include "physics/havok.h"
#include "physics/ragdolls.h"
#include "platform/os/virtual_clock.h"
#include "render/particles.h"
#include "scene_setup.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/robot.h"

namespace {

// The warm-up's frames are those of a scripted run, 30 to a second.
constexpr double kFrameMs = 1000.0 / 30.0;

// Shots high above the field, flying slowly, every kind mixed; only the records
// that ended since the last frame are fired again.
void TopUpProjectiles() {
    const int32_t kinds[] = {PROJECTILE_BULLET,      PROJECTILE_ROCKET,      PROJECTILE_SHELL,
                             PROJECTILE_LASER_TEAM0, PROJECTILE_LASER_TEAM1, PROJECTILE_FLARE};
    int32_t missing = 0;
    for (const Projectile& p : g_world.m_projectiles) missing += p.m_bInUse ? 0 : 1;
    for (int32_t i = 0; i < missing; ++i) {
        const float x = static_cast<float>(i % 40) * 20.0f - 400.0f;
        const float z = static_cast<float>(i / 40 % 50) * 20.0f - 500.0f;
        AddProjectile(&g_world, x, 500.0f, z, 0.0f, 0.0f, 1.0f, 0.001f, kinds[i % 6], i % 2, -1);
    }
}

// Smoke and dust in front of the camera that never fades; the ring is refilled
// wherever a slot died.
void TopUpParticles() {
    if (g_particlePool.liveCount >= PARTICLE_POOL_SIZE) return;
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        ParticleDesc s{};
        s.position[0] = float(i % 250) - 125.0f;
        s.position[1] = 60.0f + float(i % 7);
        s.position[2] = float(i / 250) - 100.0f;
        s.colour[0] = s.colour[1] = s.colour[2] = 0.5f;
        s.colour[3] = 1.0f;
        s.kind = (i % 3 == 0) ? PARTICLE_KIND_DUST : PARTICLE_KIND_SMOKE;
        s.size = 2.0f;
        EmitParticle(&g_particlePool, s);
    }
}

// Fallen soldiers rise again where they fell, through the game's own spawn.
void TopUpInfantry() {
    for (int32_t i = 0; i < ActiveInfantryCount(); ++i) {
        const InfantryRecord& soldier = g_world.m_infantry[i];
        if (soldier.m_iState == INFANTRY_DEAD)
            SpawnInfantry(soldier.m_vPosition[0], 0.0f, soldier.m_vPosition[2], soldier.m_iTeam);
    }
}

// Where a frame's time goes: each frame service is timed through a wrapper put
// into the service table, and what the services leave is the input, the drawing
// and the rest. Wall time in milliseconds, summed over the timed frames.
enum Phase { PHASE_AI, PHASE_PHYSICS, PHASE_WORLD, PHASE_PARTICLES, PHASE_GROUPS, PHASE_COUNT };
const char* const kPhaseNames[PHASE_COUNT] = {"ai_ms", "physics_ms", "world_ms", "particles_ms", "groups_ms"};
double g_phaseMs[PHASE_COUNT] = {};
FrameServices g_timedServices{};

template <Phase phase, typename... Args>
void Timed(void (*service)(Args...), Args... args) {
    const auto start = std::chrono::steady_clock::now();
    service(args...);
    g_phaseMs[phase] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void TimeFrameServices() {
    g_timedServices = g_frameServices;
    g_frameServices.robotAITick = [] { Timed<PHASE_AI>(g_timedServices.robotAITick); };
    g_frameServices.physicsStep = [] { Timed<PHASE_PHYSICS>(g_timedServices.physicsStep); };
    g_frameServices.worldTick = [] { Timed<PHASE_WORLD>(g_timedServices.worldTick); };
    g_frameServices.updateParticles = [](double factor) {
        Timed<PHASE_PARTICLES, double>(g_timedServices.updateParticles, factor);
    };
    g_frameServices.updateRenderGroups = [] { Timed<PHASE_GROUPS>(g_timedServices.updateRenderGroups); };
}

int32_t LiveInfantry() {
    int32_t live = 0;
    for (int32_t i = 0; i < ActiveInfantryCount(); ++i) live += g_world.m_infantry[i].m_iState != INFANTRY_DEAD;
    return live;
}

// Arguments: the call log (0 as the executable runs headless, 1 with the call
// log tests read) and the frame rate. The physics steps the world in pieces of at
// most 1/60 s, so a frame at 30 a second steps it twice and a frame at 60 a second
// or faster steps it once.
void BM_FullMatchFrameHeadless(benchmark::State& state) {
    gfx::RecordingDriverSettings().keepCallLog = state.range(0) != 0;
    // Where the robots start, and so how their vehicles meet the ground and each
    // other, follows the seed: a fixed one keeps the figure comparable between
    // runs (BX_SEED set by the caller wins).
    setenv("BX_SEED", "26", 0);
    static os::VirtualClock clock;
    os::SetClock(&clock);
    static Win32Timer* const original = g_engine.m_pTimer;
    static Win32Timer* const timer = new Win32Timer();  // after the clock, so it counts virtual time
    g_engine.m_pTimer = timer;
    RobotCount = WORLD_ROBOT_COUNT;
    InfantryCount = INFANTRY_RECORD_COUNT;
    ConsoleVariables[GV_O_HUMANS].value = 1.0f;
    static bool physics = false;
    if (!physics) {
        // The physics world, as start-up makes it; gone before the device at exit,
        // as the game's own exit does.
        CHavok::Initialize();
        physics = true;
    }
    if (!EnterSceneGame("headless")) {
        state.SkipWithError("the game could not be entered headless");
        return;
    }
    static bool registered = false;
    if (!registered) std::atexit([] { CHavok::Shutdown(); });
    registered = true;
    InstallWorldHost(&g_engine);
    g_engine.SetEngineState(ENGINE_STATE_GAME);
    g_engine.m_gui.m_menuActive = 0;
    // The warm-up, once per program: the robots finish their physics passes
    // before they are drawn, the infantry are laid out.
    static bool warm = false;
    for (int i = 0; i <= PHYSICS_PASSES_BEFORE_DRAWING && !warm; ++i) {
        clock.Advance(kFrameMs);
        EngineFrame(&g_engine);
    }
    warm = true;
    auto* recording = static_cast<gfx::RecordingDevice*>(g_direct3d.m_device);
    recording->recording = state.range(0) != 0;
    int32_t robots = 0;
    for (const CRobot& r : g_world.m_robots) robots += r.m_bInUse ? 1 : 0;
    uint64_t calls = 0;
    double frameMs = 0.0;
    for (double& ms : g_phaseMs) ms = 0.0;
    TimeFrameServices();
    for (auto _ : state) {
        state.PauseTiming();
        TopUpProjectiles();
        TopUpParticles();
        TopUpInfantry();
        clock.Advance(1000.0 / double(state.range(1)));
        state.ResumeTiming();
        const uint64_t before = recording->recordedCalls;
        const auto start = std::chrono::steady_clock::now();
        EngineFrame(&g_engine);
        frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        calls = recording->recordedCalls - before;
    }
    // The last frame's draws, from its end of the call log (when kept).
    int32_t draws = 0;
    const size_t logged = recording->calls.size();
    for (size_t i = logged - std::min<size_t>(logged, calls); i < logged; ++i)
        draws += recording->calls[i].compare(0, 4, "Draw") == 0 ? 1 : 0;
    int32_t projectiles = 0;
    for (const Projectile& p : g_world.m_projectiles) projectiles += p.m_bInUse ? 1 : 0;
    g_engine.m_pTimer = original;
    g_frameServices = g_timedServices;
    double phases = 0.0;
    for (int i = 0; i < PHASE_COUNT; ++i) {
        state.counters[kPhaseNames[i]] = benchmark::Counter(g_phaseMs[i] / double(state.iterations()));
        phases += g_phaseMs[i];
    }
    // Input, the drawn frame and what else the frame does besides its services.
    state.counters["render_rest_ms"] = benchmark::Counter((frameMs - phases) / double(state.iterations()));
    state.counters["robots"] = robots;
    state.counters["vehicles"] = CHavok::World() ? CHavok::World()->VehicleCount() : 0;
    state.counters["infantry"] = LiveInfantry();
    state.counters["projectiles"] = projectiles;
    state.counters["particles"] = g_particlePool.liveCount;
    // The physics' share follows the battle: each soldier run over lies as a
    // ragdoll of 11 bodies for ten seconds, and gibs and debris fly as loose bodies.
    int32_t ragdolls = 0, resting = 0, looseBodies = 0;
    for (const RagdollSlot& slot : RagdollSlots) {
        ragdolls += slot.system ? 1 : 0;
        resting += slot.system && slot.system->IsResting() ? 1 : 0;
    }
    for (const RigidBodySlot& slot : RigidBodySlots) looseBodies += slot.body ? 1 : 0;
    state.counters["ragdolls"] = ragdolls;
    state.counters["resting_ragdolls"] = resting;
    state.counters["loose_bodies"] = looseBodies;
    state.counters["device_calls"] = double(calls);
    if (recording->recording) state.counters["draws"] = draws;
}
BENCHMARK(BM_FullMatchFrameHeadless)
    ->ArgNames({"call_log", "fps"})
    ->Args({0, 30})
    ->Args({0, 60})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond);

}  // namespace
