// The battle's models in the game's scene through the OpenGL backend offscreen:
// the generated content entered as the game enters it, an offline map started,
// and the frame drawn from a fixed camera with and without a squad of soldiers,
// a heap of debris pieces and a rocket in flight ahead of it. Each of them
// changes the picture where it stands, against the ground drawn there before.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "city/terrain.h"
#include "city/terrain_build.h"
#include "engine/offscreen_match_fixture.h"
#include "game/cameras.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "game/world_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "physics/havok.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "render/tile_mesh_lookup.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/robot_life.h"

namespace {

class CombatOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // No robot, soldier, shot or piece of the started game: only what the test places.
        EmptyTheWorld();
        LookAcrossTheMiddle(-12.0f);
    }

    void TearDown() override {
        ClearProjectiles(&g_world);
        ClearAllDebris();
        InfantryCount = 0;
        OffscreenMatchFixture::TearDown();
    }
};

}  // namespace

TEST_F(CombatOffscreen, SoldiersDebrisAndARocketShowWhereTheyStand) {
    const std::vector<uint32_t> empty = Draw();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(empty.size(), size_t(width) * height);

    // A squad of nine halted soldiers to the left, of both teams.
    const Vec3 squad = Ahead(30.0f, -7.0f, 0.0f);
    InfantryCount = 9;
    for (int i = 0; i < InfantryCount; ++i) {
        InfantryRecord& s = g_world.m_infantry[i];
        s.m_vPosition[0] = squad.x + float(i % 3) * 1.5f;
        s.m_vPosition[2] = squad.z + float(i / 3) * 1.5f;
        s.m_vPosition[1] = GetTerrainHeight(s.m_vPosition[0], s.m_vPosition[2]);
        s.m_iTeam = int8_t(i < 5 ? 0 : 1);
        s.m_iState = INFANTRY_HALTED;
        s.m_fHeading = 180.0f;
    }
    // A heap of a destroyed robot's pieces to the right, lying still.
    const Vec3 heap = Ahead(25.0f, 6.0f, 0.5f);
    for (int i = 0; i < 12; ++i) {
        SpawnDebris(heap.x + float(i % 4) * 0.6f, heap.y + 0.6f, heap.z + float(i / 4) * 0.6f, 0.0f, 0.0f, 0.0f,
                    ROBOT_DEBRIS_MODEL, i);
    }
    // A rocket crossing the view ahead, above the ground.
    const Vec3 rocket = Ahead(12.0f, 0.0f, 3.0f);
    const Vec3 across = Ahead(12.0f, 1.0f, 3.0f);
    AddProjectile(&g_world, rocket.x, rocket.y, rocket.z, across.x - rocket.x, 0.0f, across.z - rocket.z, 10.0f,
                  PROJECTILE_ROCKET, 0, -1);
    const std::vector<uint32_t> battle = Draw();
    ASSERT_EQ(battle.size(), empty.size());

    const Point soldiers = Project(Vec3{squad.x + 1.5f, squad.y + 0.9f, squad.z + 1.5f});
    const Point pieces = Project(Vec3{heap.x + 0.9f, heap.y, heap.z + 0.6f});
    const Point flying = Project(rocket);
    const int squadPixels = Changed(empty, battle, soldiers, 10);
    const int heapPixels = Changed(empty, battle, pieces, 10);
    const int rocketPixels = Changed(empty, battle, flying, 8);
    std::printf("soldiers at (%d, %d): %d changed; debris at (%d, %d): %d; rocket at (%d, %d): %d\n", soldiers.x,
                soldiers.y, squadPixels, pieces.x, pieces.y, heapPixels, flying.x, flying.y, rocketPixels);
    EXPECT_GT(squadPixels, 40);
    EXPECT_GT(heapPixels, 40);
    EXPECT_GT(rocketPixels, 20);
    // Far from all three (the sky's top corner) the picture is the same.
    EXPECT_LT(Changed(empty, battle, Point{width / 10, height / 20}, 10), 5);
}
