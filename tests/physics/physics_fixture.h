// Shared set-up of the physics wrapper tests: the engine's console and logging
// switched on without a log file, a small table of fixture models served to the
// physics, a height grid, and the physics world started and shut down per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "city/height_grid.h"
#include "game/game_engine.h"
#include "physics/havok.h"
#include "physics/model_collision.h"

namespace physics_test {

// Fixture models by index: a 2 x 2 x 2 cube (5), collision-marked bunkers (8, 14),
// vegetation (10 .. 13), a cube drawn as 100 triangles (30), a flat square (20).
constexpr int32_t CUBE_MODEL = 5;
constexpr int32_t MANY_TRIANGLE_MODEL = 30;
constexpr int32_t FLAT_MODEL = 20;
constexpr int32_t PLAIN_MODEL = 21;  // a cube whose first group is not a collision group

// The 12 triangles of a cube of half size `half`, repeated until there are
// `triangleCount` of them.
inline std::vector<phys::Vec3> CubeCorners(float half, int triangleCount) {
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    auto corner = [half](int v) {
        return phys::Vec3{v & 1 ? half : -half, v & 2 ? half : -half, v & 4 ? half : -half};
    };
    std::vector<phys::Vec3> cube;
    for (const auto& f : faces) {
        for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
            cube.push_back(corner(v));
        }
    }
    std::vector<phys::Vec3> corners;
    for (int t = 0; t < triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            corners.push_back(cube[(t % 12) * 3 + k]);
        }
    }
    return corners;
}

struct FixtureModel {
    std::string name;
    std::vector<phys::Vec3> corners;
};

inline std::vector<FixtureModel>& Models() {
    static std::vector<FixtureModel> models(128);
    return models;
}

inline bool ServeModel(int32_t model, ModelTriangles* out) {
    if (model < 0 || model >= 128 || Models()[model].corners.empty()) {
        return false;
    }
    const FixtureModel& m = Models()[model];
    std::snprintf(out->groupName, sizeof(out->groupName), "%s", m.name.c_str());
    out->triangleCount = static_cast<int32_t>(m.corners.size() / 3);
    out->corners = m.corners.data();
    return true;
}

// Sample (i, j) of the sloped grid; steeper along z than along x so a swapped axis shows.
inline uint8_t SlopeHeight(int i, int j) { return static_cast<uint8_t>((i / 4 + j / 2 + (i * j) % 3) % 256); }

inline void NoStaticCollision() {}

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConsoleVariables();
        ConsoleVariables[GV_USE_LOGFILE].value = 0.0f;
        g_engine.m_console.Reset();
        g_engine.m_logging = 1;
        g_engine.m_fps = 60;
        Models().assign(128, FixtureModel{});
        Models()[CUBE_MODEL] = {"body", CubeCorners(1.0f, 12)};
        Models()[8] = {"*bunker_i", CubeCorners(3.0f, 12)};
        Models()[14] = {"*bunker_e", CubeCorners(4.0f, 12)};
        for (int m = 10; m <= 13; ++m) {
            Models()[m] = {"*plant", CubeCorners(0.5f, 12)};
        }
        Models()[MANY_TRIANGLE_MODEL] = {"parts", CubeCorners(0.5f, 100)};
        Models()[FLAT_MODEL] = {"flat", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
        Models()[PLAIN_MODEL] = {"walls", CubeCorners(2.0f, 12)};
        SetModelTrianglesSource(ServeModel);
        // Tests that want the game's static collision put it back themselves.
        SetStaticCollisionFiller(NoStaticCollision);
        FillGrid(40);
        PhysicsHeightGrid = &grid;
        // Tests that want robot vehicles ask for them.
        PhysicsRobotCount = 0;
        CHavok::Initialize();
    }

    void TearDown() override {
        CHavok::Shutdown();
        SetStaticCollisionFiller(nullptr);
        SetModelTrianglesSource(nullptr);
        PhysicsHeightGrid = &g_engine.m_heightGrid;
        PhysicsRobotCount = -1;
        g_engine.m_logging = 0;
    }

    void FillGrid(uint8_t height) { std::memset(grid.heights, height, sizeof(grid.heights)); }
    void FillSlopedGrid() {
        for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
            for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) {
                grid.heights[i * HEIGHT_GRID_SIZE + j] = SlopeHeight(i, j);
            }
        }
    }

    // Lines printed on the console since the test began (newest first).
    static int ConsoleCount(const std::string& part) {
        int count = 0;
        for (const auto& line : g_engine.m_console.m_lines) {
            if (std::strstr(line, part.c_str())) {
                ++count;
            }
        }
        return count;
    }

    static int FreeRows() {
        int free = 0;
        for (const RigidBodySlot& slot : RigidBodySlots) {
            free += slot.body == nullptr && slot.modelIndex == -1;
        }
        return free;
    }

    static phys::World* World() { return CHavok::World(); }

    HeightGrid grid{};
};

}  // namespace physics_test
