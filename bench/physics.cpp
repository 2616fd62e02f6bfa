// The physics world of the game: one step with the loose-body ring full (128
// convex bodies on the terrain), the ragdoll ring full (32 soldiers run over and
// thrown across the terrain: their whole ten-second life, and one step five
// seconds on), and a world creation with the full static load
// (the two team bases, the 32 environment buildings and a full vegetation table
// of 16,384 rows, each with its triangle collision) on the terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/console_variables.h"
#include "city/height_grid.h"
#include "game/game_engine.h"
#include "models/model.h"
#include "physics/havok.h"
#include "physics/model_collision.h"
#include "physics/ragdolls.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/vegetation_table.h"
#include "world/world_objects.h"

namespace {

HeightGrid g_grid;
std::vector<phys::Vec3> g_cube;

// A box of 12 triangles, 1 unit in half size, as the only model.
bool ServeCube(int32_t model, ModelTriangles* out) {
    if (g_cube.empty()) {
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces) {
            for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
                g_cube.push_back(phys::Vec3{v & 1 ? 1.0f : -1.0f, v & 2 ? 1.0f : -1.0f, v & 4 ? 1.0f : -1.0f});
            }
        }
    }
    std::snprintf(out->groupName, sizeof(out->groupName), "part");
    out->triangleCount = 12;
    out->corners = g_cube.data();
    return true;
}

void BM_StepWith128LooseBodies(benchmark::State& state) {
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
            g_grid.heights[i * HEIGHT_GRID_SIZE + j] = static_cast<uint8_t>(40 + (i + j) % 5);
        }
    }
    SetModelTrianglesSource(ServeCube);
    PhysicsHeightGrid = &g_grid;
    g_engine.m_fps = static_cast<int32_t>(state.range(0));
    PhysicsRobotCount = 0;  // loose bodies only; bench_physics_vehicles measures the vehicles
    CHavok::Initialize();
    CHavok::ResetWorld();
    for (int i = 0; i < RIGID_BODY_SLOT_COUNT; ++i) {
        const phys::Vec3 at{(i % 16) * 2.5f, 50.0f + (i / 16) * 2.5f, (i / 16) * 1.5f};
        CHavok::AddRigidBody(0, phys::Vec3{0.0f, -5.0f, 0.0f}, at);
    }
    // Let the pile land so the measured steps carry its contacts.
    for (int i = 0; i < 120; ++i) {
        CHavok::Step();
    }
    for (auto _ : state) {
        CHavok::Step();
    }
    state.counters["bodies"] = CHavok::World()->BodyCount();
    CHavok::Shutdown();
    SetModelTrianglesSource(nullptr);
    PhysicsHeightGrid = &g_engine.m_heightGrid;
}
BENCHMARK(BM_StepWith128LooseBodies)->Arg(60)->Arg(15)->Unit(benchmark::kMicrosecond);

// A world of rolling terrain only, stepped as a 30 frames per second match steps it
// (two substeps a frame).
void StartRagdollWorld() {
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
            g_grid.heights[i * HEIGHT_GRID_SIZE + j] =
                static_cast<uint8_t>(std::lround(42.0 + 3.0 * std::sin(i / 9.0) * std::cos(j / 7.0)));
        }
    }
    PhysicsHeightGrid = &g_grid;
    g_engine.m_fps = 30;
    PhysicsRobotCount = 0;
    CHavok::Initialize();
    CHavok::ResetWorld();
}

void StopRagdollWorld() {
    CHavok::Shutdown();
    PhysicsHeightGrid = &g_engine.m_heightGrid;
}

// Fills the ring: soldiers 10 units apart, each thrown as a robot running over
// at full speed throws one, in eight directions.
void ThrowFullRagdollRing() {
    for (int i = 0; i < RAGDOLL_SLOT_COUNT; ++i) {
        InfantryRecord& soldier = g_world.m_infantry[i];
        soldier = InfantryRecord{};
        soldier.m_vPosition[0] = float(i % 8) * 10.0f;
        soldier.m_vPosition[1] = 45.0f;
        soldier.m_vPosition[2] = float(i / 8) * 10.0f;
        const float angle = float(i % 8) * 0.785f;
        CHavok::SpawnRagdoll(i, 90.0f * std::cos(angle), 20.0f, 90.0f * std::sin(angle));
    }
}

int32_t LiveRagdolls() {
    int32_t live = 0;
    for (const RagdollSlot& slot : RagdollSlots) live += slot.system ? 1 : 0;
    return live;
}

int32_t MovingRagdolls() {
    int32_t moving = 0;
    for (const RagdollSlot& slot : RagdollSlots) moving += slot.system && !slot.system->IsResting() ? 1 : 0;
    return moving;
}

// A ragdoll's whole life, 300 frames (ten seconds) from the throw: flight,
// landing, tumbling and lying still. The time is per frame.
void BM_RagdollRingWholeLife(benchmark::State& state) {
    constexpr int kFrames = 300;
    StartRagdollWorld();
    double moving = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        CHavok::ReleaseRagdolls();
        CHavok::ResetWorld();
        ThrowFullRagdollRing();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            CHavok::Step();
            state.PauseTiming();
            moving += MovingRagdolls();
            state.ResumeTiming();
        }
    }
    // Seconds per frame, shown with an "m" for milliseconds.
    state.counters["frame"] = benchmark::Counter(double(kFrames * state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["moving_on_average"] = moving / double(kFrames * state.iterations());
    state.counters["ragdolls"] = LiveRagdolls();
    StopRagdollWorld();
}
BENCHMARK(BM_RagdollRingWholeLife)->Unit(benchmark::kMillisecond);

// One frame of the 32 ragdolls 5 s after the throw, most of them down.
void BM_StepWithRagdollRingFiveSecondsOn(benchmark::State& state) {
    StartRagdollWorld();
    ThrowFullRagdollRing();
    for (int frame = 0; frame < 150; ++frame) {
        CHavok::Step();
    }
    for (auto _ : state) {
        CHavok::Step();
    }
    state.counters["ragdolls"] = LiveRagdolls();
    state.counters["moving"] = MovingRagdolls();
    StopRagdollWorld();
}
BENCHMARK(BM_StepWithRagdollRingFiveSecondsOn)->Unit(benchmark::kMicrosecond);

// A closed box of `half` size standing on its base, as a model whose first group
// is a collision group, built in memory.
CModel* BoxModel(float half) {
    auto* model = new CModel();
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    model->m_NumVertices = 8;
    model->m_pVertices = new ModelVertex[8]{};
    for (int v = 0; v < 8; ++v) {
        model->m_pVertices[v].m_BoneIndex = -1;
        model->m_pVertices[v].m_Position[0] = v & 1 ? half : -half;
        model->m_pVertices[v].m_Position[1] = v & 2 ? 2.0f * half : 0.0f;
        model->m_pVertices[v].m_Position[2] = v & 4 ? half : -half;
    }
    model->m_NumTriangles = 12;
    model->m_pTriangles = new ModelTriangle[12]{};
    int t = 0;
    for (const auto& f : faces) {
        const int corners[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& c : corners) {
            std::memcpy(model->m_pTriangles[t++].m_VertexIndices, c, sizeof(c));
        }
    }
    model->m_NumGroups = 1;
    model->m_pGroups = new ModelGroup[1]{};
    model->m_pGroups[0].m_MaterialIndex = -1;
    model->m_pGroups[0].m_NumTriangles = 12;
    model->m_pGroups[0].m_pTriangleIndices = new int32_t[12];
    for (int i = 0; i < 12; ++i) {
        model->m_pGroups[0].m_pTriangleIndices[i] = i;
    }
    std::snprintf(model->m_pGroups[0].m_Name, sizeof(model->m_pGroups[0].m_Name), "*collision");
    return model;
}

// The model rows the static load reads, a full vegetation table and every world
// object placed, on a gently rolling terrain.
struct StaticLoad {
    StaticLoad() {
        ResetConsoleVariables();  // tree collision on
        for (int row : {8, 14, 10, 11, 12, 30, 31, 32, 33, 34, 35}) {
            RobotModel[row].m_pModel = BoxModel(row == 8 || row == 14 ? 20.0f : 1.5f);
        }
        HeightGrid& ground = g_engine.m_heightGrid;
        for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
            for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
                ground.heights[i * HEIGHT_GRID_SIZE + j] = static_cast<uint8_t>(40 + (i / 16 + j / 16) % 7);
            }
        }
        std::srand(7);
        for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
            TeamBasePositions[b][1] = 40.0f;
        }
        for (int e = 0; e < ENVIRONMENT_BUILDING_COUNT; ++e) {
            EnvironmentBuildings[e] = {{float(std::rand() % 3072 - 1536), 40.0f, float(std::rand() % 3072 - 1536)},
                                       uint8_t(ENVIRONMENT_KIND_FIRST + e % 6)};
        }
        for (int v = 0; v < VEGETATION_ROW_LIMIT; ++v) {
            VegetationRows[v][0] = float(std::rand() % 4000 - 2000);
            VegetationRows[v][1] = 40.0f;
            VegetationRows[v][2] = float(std::rand() % 4000 - 2000);
            VegetationRows[v][3] = float(std::rand() % 3);
        }
        VegetationRowCount = VEGETATION_ROW_LIMIT;
        PhysicsRobotCount = 0;  // the static load only
        CHavok::Initialize();
    }
};

void BM_CreateWorldWithFullStaticLoad(benchmark::State& state) {
    static StaticLoad load;
    for (auto _ : state) {
        CHavok::ResetWorld();
    }
    state.counters["bodies"] = CHavok::World()->BodyCount();
}
BENCHMARK(BM_CreateWorldWithFullStaticLoad)->Unit(benchmark::kMillisecond);

}  // namespace
