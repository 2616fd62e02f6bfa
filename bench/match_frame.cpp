// One whole engine frame of an offline match, headless on the recording device,
// on a virtual clock. The pools are a share of the full ones (64 robots with their
// vehicles, 6,000 infantry, 2,000 projectiles in flight, 50,000 live particles):
// a quarter, a half, three quarters or all of them, so the figures show how the
// frame's cost grows with the work. Every case starts the match afresh from a
// fixed seed, runs a fixed warm-up and then a fixed number of timed frames; the
// pools are topped up between frames (not timed), and the number of awake
// ragdolls is held at the case's figure (0, 16 or 32): before each frame a
// ragdoll that went to rest, or one over the figure, is taken away and soldiers
// are thrown down as a robot throws them until the figure is reached. So every
// frame runs the AI, the physics of the vehicles and ragdolls, world tick,
// particles and the whole drawn frame at the same load, run after run. Run it on
// one core (taskset) for the single-core figure. The counters split the frame:
// each frame service's milliseconds, and what is left (input, the drawn frame and
// the rest); and they give the case's own counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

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
// Frames after the physics' first passes before the timed ones, and the timed ones.
constexpr int kWarmUpFrames = 30;
constexpr int kTimedFrames = 60;

// A pool's share for the case: quarters of the full pool.
int32_t Share(int32_t full, int64_t quarters) { return static_cast<int32_t>(full * quarters / 4); }

// Shots high above the field, flying slowly, every kind mixed; only the records
// that ended since the last frame are fired again.
void TopUpProjectiles(int32_t wanted) {
    const int32_t kinds[] = {PROJECTILE_BULLET,      PROJECTILE_ROCKET,      PROJECTILE_SHELL,
                             PROJECTILE_LASER_TEAM0, PROJECTILE_LASER_TEAM1, PROJECTILE_FLARE};
    int32_t missing = wanted;
    for (const Projectile& p : g_world.m_projectiles) missing -= p.m_bInUse ? 1 : 0;
    for (int32_t i = 0; i < missing; ++i) {
        const float x = static_cast<float>(i % 40) * 20.0f - 400.0f;
        const float z = static_cast<float>(i / 40 % 50) * 20.0f - 500.0f;
        AddProjectile(&g_world, x, 500.0f, z, 0.0f, 0.0f, 1.0f, 0.001f, kinds[i % 6], i % 2, -1);
    }
}

// Smoke and dust in front of the camera that never fades; the ring is refilled
// wherever a slot died.
void TopUpParticles(int32_t wanted) {
    const int32_t missing = wanted - g_particlePool.liveCount;
    for (int i = 0; i < missing; ++i) {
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

// Holds the awake ragdolls at `wanted`: resting ones and those over the figure
// go (their soldiers lie dead, to rise at the next top-up), then live soldiers
// are killed with a run-over's push until the figure is reached. Returns how
// many are awake afterwards.
int32_t HoldRagdolls(int32_t wanted) {
    int32_t awake = 0;
    for (int32_t i = 0; i < RAGDOLL_SLOT_COUNT; ++i) {
        const RagdollSlot& slot = RagdollSlots[i];
        if (!slot.system) continue;
        if (slot.system->IsResting() || awake >= wanted) {
            CHavok::RemoveRagdoll(i);
        } else {
            ++awake;
        }
    }
    for (int32_t s = 0; awake < wanted && s < ActiveInfantryCount(); ++s) {
        const InfantryRecord& soldier = g_world.m_infantry[s];
        if (soldier.m_iState == INFANTRY_DEAD || soldier.m_iState == INFANTRY_RAGDOLL) continue;
        KillInfantry(s, 1, 0, 60.0f, 30.0f, 60.0f);
        awake = 0;
        for (const RagdollSlot& slot : RagdollSlots) awake += slot.system && !slot.system->IsResting() ? 1 : 0;
    }
    return awake;
}

// A fresh match with the case's pools, as the map's start makes it, from a fixed
// seed; then the warm-up: the robots finish their physics passes before they
// are drawn, the infantry are laid out.
void StartMatch(os::VirtualClock& clock, int64_t quarters) {
    RobotCount = Share(WORLD_ROBOT_COUNT, quarters);
    InfantryCount = Share(INFANTRY_RECORD_COUNT, quarters);
    std::srand(26);
    CHavok::ReleaseRagdolls();
    ResetParticles(&g_particlePool);
    StartOfflinePractice(&g_engine.m_gui);
    PlaceSceneCamera();
    g_engine.SetEngineState(ENGINE_STATE_GAME);
    g_engine.m_gui.m_menuActive = 0;
    for (int i = 0; i <= PHYSICS_PASSES_BEFORE_DRAWING + kWarmUpFrames; ++i) {
        TopUpProjectiles(Share(WORLD_PROJECTILE_COUNT, quarters));
        TopUpParticles(Share(PARTICLE_POOL_SIZE, quarters));
        TopUpInfantry();
        clock.Advance(kFrameMs);
        EngineFrame(&g_engine);
    }
}

// The CPU time of this thread in milliseconds: on a shared machine a frame's wall
// time grows with the other processes' load, its CPU time much less.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// Where a frame's time goes: each frame service is timed through a wrapper put
// into the service table, and what the services leave is the input, the drawing
// and the rest. CPU time in milliseconds, summed over the timed frames.
enum Phase { PHASE_AI, PHASE_PHYSICS, PHASE_WORLD, PHASE_PARTICLES, PHASE_GROUPS, PHASE_COUNT };
const char* const kPhaseNames[PHASE_COUNT] = {"ai_ms", "physics_ms", "world_ms", "particles_ms", "groups_ms"};
double g_phaseMs[PHASE_COUNT] = {};
FrameServices g_timedServices{};

template <Phase phase, typename... Args>
void Timed(void (*service)(Args...), Args... args) {
    const double start = ThreadCpuMs();
    service(args...);
    g_phaseMs[phase] += ThreadCpuMs() - start;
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
// log tests read), the pools in quarters, the awake ragdolls and the frame rate.
// The physics steps the world in pieces of at most 1/60 s, so a frame at 30 a
// second steps it twice and a frame at 60 a second or faster steps it once.
void BM_FullMatchFrameHeadless(benchmark::State& state) {
    const int64_t quarters = state.range(1);
    const int32_t wantedRagdolls = static_cast<int32_t>(state.range(2));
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
    RobotCount = Share(WORLD_ROBOT_COUNT, quarters);
    InfantryCount = Share(INFANTRY_RECORD_COUNT, quarters);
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
    auto* recording = static_cast<gfx::RecordingDevice*>(g_direct3d.m_device);
    recording->recording = false;
    StartMatch(clock, quarters);
    recording->recording = state.range(0) != 0;
    int32_t robots = 0;
    for (const CRobot& r : g_world.m_robots) robots += r.m_bInUse ? 1 : 0;
    uint64_t calls = 0;
    double frameMs = 0.0, awakeRagdolls = 0.0, newRagdolls = 0.0;
    for (double& ms : g_phaseMs) ms = 0.0;
    TimeFrameServices();
    for (auto _ : state) {
        state.PauseTiming();
        TopUpProjectiles(Share(WORLD_PROJECTILE_COUNT, quarters));
        TopUpParticles(Share(PARTICLE_POOL_SIZE, quarters));
        TopUpInfantry();
        awakeRagdolls += HoldRagdolls(wantedRagdolls);
        const int32_t nextSlot = NextRagdollSlot;
        clock.Advance(1000.0 / double(state.range(3)));
        state.ResumeTiming();
        const uint64_t before = recording->recordedCalls;
        const double start = ThreadCpuMs();
        EngineFrame(&g_engine);
        frameMs += ThreadCpuMs() - start;
        calls = recording->recordedCalls - before;
        newRagdolls += (NextRagdollSlot - nextSlot + RAGDOLL_SLOT_COUNT) % RAGDOLL_SLOT_COUNT;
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
    // The physics' share follows the ragdolls (eleven bodies each, held at the
    // case's figure at the start of every frame, and those the battle's robots add
    // by running soldiers over during the frame) and the gibs and debris flying as
    // loose bodies.
    int32_t looseBodies = 0;
    for (const RigidBodySlot& slot : RigidBodySlots) looseBodies += slot.body ? 1 : 0;
    state.counters["ragdolls_awake"] = awakeRagdolls / double(state.iterations());
    state.counters["ragdolls_added_per_frame"] = newRagdolls / double(state.iterations());
    state.counters["loose_bodies"] = looseBodies;
    state.counters["device_calls"] = double(calls);
    if (recording->recording) state.counters["draws"] = draws;
}
// The full pools at both frame rates with each ragdoll figure; the smaller pools
// with every ragdoll slot awake; one case keeping the call log for the draw count.
BENCHMARK(BM_FullMatchFrameHeadless)
    ->ArgNames({"call_log", "pool_quarters", "ragdolls", "fps"})
    ->ArgsProduct({{0}, {4}, {0, 16, 32}, {30, 60}})
    ->ArgsProduct({{0}, {1, 2, 3}, {32}, {30}})
    ->Args({1, 4, 32, 30})
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
