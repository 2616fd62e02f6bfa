// One physics step of the game's world with the loose-body ring full: 128 convex
// bodies on the terrain.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "city/height_grid.h"
#include "engine/game_engine.h"
#include "physics/havok.h"
#include "physics/model_collision.h"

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
    PhysicsHeightGrid = nullptr;
}
BENCHMARK(BM_StepWith128LooseBodies)->Arg(60)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace
