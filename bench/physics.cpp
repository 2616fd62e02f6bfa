// The physics world of the game: one step with the loose-body ring full (128
// convex bodies on the terrain), and a world creation with the full static load
// (the two team bases, the 32 environment buildings and a full vegetation table
// of 16,384 rows, each with its triangle collision) on the terrain.
#include <benchmark/benchmark.h>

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
