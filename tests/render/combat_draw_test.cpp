// The battle's model drawing on the recording device with the real robot effect
// and generated content: debris pieces copied into the gib array and drawn with
// the gib technique, rockets in flight turned to their heading, and loose bodies
// posed by their rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "contentgen/combat_models.h"
#include "contentgen/robot_models.h"
#include "game/scene_host.h"
#include "game/world_host.h"
#include "models/model.h"
#include "physics/havok.h"
#include "platform/gfx/effect.h"
#include "render/debris_render.h"
#include "render/projectile_render.h"
#include "render/robot_models_gpu.h"
#include "render/scene_state.h"
#include "render_fixture.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/projectiles.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"

namespace {

constexpr int32_t BOX_VERTICES = 36;  // every generated piece is one box of 12 triangles

class CombatDraw : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (!device) return;
        InstallWorldHost(&g_engine);
        g_engine.m_gui.m_menuActive = 0;
        std::filesystem::create_directories("data/shaders");
        std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/shaders/robots.fx", "data/shaders/robots.fx");
        std::vector<content::GeneratedFile> files;
        content::AddCombatContent(files);
        content::AddRobotContent(files);
        for (const content::GeneratedFile& file : files) {
            const std::filesystem::path path = std::filesystem::path("data") / file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        }
        ASSERT_EQ(gibs.LoadMS3D((std::string("data/") + content::kDebrisGibModelFile).c_str()), 1);
        DebrisGibModel = &gibs;
        InstallRobotRenderer();
        InitRobots();
        for (float& c : g_engine.m_camPos) c = 0.0f;
        ClearAllDebris();
        ClearProjectiles(&g_world);
    }
    void TearDown() override {
        DebrisGibModel = nullptr;
        ClearAllDebris();
        ClearProjectiles(&g_world);
        ReleaseRobotResources();
        RobotModelGpu = RobotModelGpuHooks{};
        RenderFixture::TearDown();
    }

    static Projectile& Shot(int32_t i, int32_t kind, float x, float y, float z, float dx, float dz) {
        Projectile& p = g_world.m_projectiles[i];
        p = Projectile{};
        p.m_bInUse = 1;
        p.m_iKind = kind;
        p.m_vPosition[0] = x;
        p.m_vPosition[1] = y;
        p.m_vPosition[2] = z;
        p.m_vDirection[0] = dx;
        p.m_vDirection[2] = dz;
        return p;
    }

    int UpDraws() { return Rec()->CountCalls("DrawPrimitiveUP TriangleList"); }
    int Draws(int32_t triangles) {
        return Rec()->CountCalls(("DrawPrimitive TriangleList 0 " + std::to_string(triangles)).c_str());
    }

    CModel gibs;
};

// Pieces of the gib model come first with their own group, a robot's pieces
// show a group of the robot debris row picked by their joint byte, and pieces
// out of use or naming no group of their model add nothing.
TEST_F(CombatDraw, EachPieceInUseAddsItsGroupAroundItsPosition) {
    SpawnDebris(100.0f, 20.0f, 50.0f, 0.0f, 0.0f, 0.0f, ROBOT_DEBRIS_MODEL, 7);  // group 7 % 6 = 1
    SpawnDebris(10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 3);                     // the gib model's group 3
    SpawnDebris(10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 99);                    // no such group
    SpawnDebris(10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 4);
    g_world.m_debris[3].inUse = 0;
    std::vector<RenderGroupVertex> vertices(GIB_VERTEX_CAPACITY);
    int32_t flesh = -1;
    const int32_t count = FillGibVertices(vertices.data(), GIB_VERTEX_CAPACITY, &flesh);
    ASSERT_EQ(flesh, BOX_VERTICES);
    ASSERT_EQ(count, 2 * BOX_VERTICES);
    // The gib piece starts at its joint (0.3 across, 1.4 up, then 0.6 down) and
    // its box of half size 0.1 is drawn twice as large around that point.
    for (int32_t v = 0; v < flesh; ++v) {
        EXPECT_NEAR(vertices[v].x, 10.3f, 0.21f);
        EXPECT_NEAR(vertices[v].y, 20.8f, 0.21f);
        EXPECT_NEAR(vertices[v].z, 0.0f, 0.21f);
    }
    // Robot debris group 1 is a box 0.4 wide, 0.2 high, doubled.
    float lowest = 1e9f, highest = -1e9f;
    for (int32_t v = flesh; v < count; ++v) {
        EXPECT_NEAR(vertices[v].x, 100.0f, 0.81f);
        EXPECT_NEAR(vertices[v].z, 50.0f, 0.81f);
        lowest = std::min(lowest, vertices[v].x);
        highest = std::max(highest, vertices[v].x);
    }
    EXPECT_NEAR(highest - lowest, 1.6f, 0.01f);
    // A full array takes whole pieces only and never writes past its end.
    EXPECT_EQ(FillGibVertices(vertices.data(), BOX_VERTICES + 10, &flesh), BOX_VERTICES);
}

TEST_F(CombatDraw, GibsDrawWithTheGibTechniqueInTheSceneVertexFormat) {
    InstallCombatPasses();
    ASSERT_NE(g_scenePasses.renderGibModels, nullptr);
    g_scenePasses.renderGibModels(-1, 0);
    EXPECT_EQ(UpDraws(), 0);  // no pieces, no draws
    SpawnDebris(10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0);
    SpawnDebris(12.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1);
    SpawnDebris(30.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, ROBOT_DEBRIS_MODEL, 2);
    device->SetFvf(0x102);
    for (int pass : {0, 1}) {
        Rec()->calls.clear();
        g_scenePasses.renderGibModels(-1, pass);
        EXPECT_STREQ(g_robotEffect->GetCurrentTechnique(), "RenderGibs");
        // The two gib pieces with the human gib textures, the robot's piece with its row's.
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP TriangleList 24 "), 1);
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP TriangleList 12 "), 1);
        const int draw = Rec()->FindCall("DrawPrimitiveUP");
        const int format = Rec()->FindCall("SetFvf 0x352");
        EXPECT_GE(format, 0);
        EXPECT_LT(format, draw);
        uint32_t fvf = 0;
        device->GetFvf(&fvf);
        EXPECT_EQ(fvf, 0x102u);  // the previous format is back
    }
    // A menu holding the world draws none of the battle.
    g_engine.m_gui.m_menuActive = 1;
    Rec()->calls.clear();
    g_scenePasses.renderGibModels(-1, 0);
    EXPECT_EQ(UpDraws(), 0);
    g_engine.m_gui.m_menuActive = 0;
}

// Only rockets (kind 1) nearer than 150 are drawn, as the rocket row's model;
// the light map's shadow section draws them with the shadow technique.
TEST_F(CombatDraw, RocketsNearTheCameraDrawAsTheRocketModel) {
    InstallCombatPasses();
    const int32_t triangles = RobotModel[ROCKET_MODEL].m_iTriangles[0];
    ASSERT_GT(triangles, 0);
    Shot(0, PROJECTILE_ROCKET, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    Shot(1, PROJECTILE_ROCKET, 0.0f, 0.0f, 151.0f, 1.0f, 0.0f);
    Shot(2, PROJECTILE_LEVEL_ROCKET, 10.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    Shot(3, PROJECTILE_SHELL, 10.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    g_world.m_projectiles[4] = g_world.m_projectiles[0];
    g_world.m_projectiles[4].m_bInUse = 0;
    g_scenePasses.renderGibModels(-1, 0);
    EXPECT_EQ(Draws(triangles), 1);
    Rec()->calls.clear();
    ASSERT_NE(g_scenePasses.renderProjectileLights, nullptr);
    g_scenePasses.renderProjectileLights();
    EXPECT_EQ(Draws(triangles), 1);
    EXPECT_STREQ(g_robotEffect->GetCurrentTechnique(), "ShadowMap");
}

// The rocket's nose (-x in the model) points along its flight whatever the heading.
TEST_F(CombatDraw, ARocketPointsAlongItsFlight) {
    const float directions[][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.6f, -0.8f}, {-0.28f, -0.96f}};
    for (const auto& d : directions) {
        float m[4][4];
        RocketMatrix(d[0], d[1], m);
        gfx::Matrix turn;
        std::memcpy(turn.m, m, sizeof(m));
        const Vec4 nose = gfx::Vec3Transform(Vec3{-1.0f, 0.0f, 0.0f}, turn);
        EXPECT_NEAR(nose.x, d[0], 1e-4f) << d[0] << " " << d[1];
        EXPECT_NEAR(nose.y, 0.0f, 1e-4f);
        EXPECT_NEAR(nose.z, d[1], 1e-4f) << d[0] << " " << d[1];
    }
    // The drawn rocket's joint carries that turn to the rocket's position.
    Shot(0, PROJECTILE_ROCKET, 20.0f, 5.0f, 0.0f, 0.0f, 1.0f);
    RenderRockets(0, 0);
    gfx::Matrix joint;
    ASSERT_EQ(g_robotEffect->GetValue("worldAnimationMatrices", joint.m, sizeof(joint.m)), gfx::kOk);
    const Vec4 tip = gfx::Vec3Transform(Vec3{-1.0f, 0.0f, 0.0f}, joint);
    EXPECT_NEAR(tip.x, 20.0f, 1e-4f);
    EXPECT_NEAR(tip.y, 5.0f, 1e-4f);
    EXPECT_NEAR(tip.z, 1.0f, 1e-4f);
}

// A loose body is drawn as its row's model, turned by the body's rotation.
TEST_F(CombatDraw, ALooseBodyDrawsAsItsRowTurnedByItsRotation) {
    InstallCombatPasses();
    ASSERT_NE(PhysicsDrawers.drawBody, nullptr);
    const int32_t triangles = RobotModel[ROCKET_GIB_MODEL].m_iTriangles[0];
    ASSERT_GT(triangles, 0);
    DrawableRigidBody body{0, ROCKET_GIB_MODEL, Vec3{5.0f, 6.0f, 7.0f}, {}};
    const float half = std::sqrt(0.5f);
    body.rotation.y = half;  // a quarter turn about y
    body.rotation.w = half;
    PhysicsDrawers.drawBody(body, 0);
    EXPECT_EQ(Draws(triangles), 1);
    gfx::Matrix joint;
    ASSERT_EQ(g_robotEffect->GetValue("worldAnimationMatrices", joint.m, sizeof(joint.m)), gfx::kOk);
    const Vec4 side = gfx::Vec3Transform(Vec3{1.0f, 0.0f, 0.0f}, joint);
    EXPECT_NEAR(side.x, 5.0f, 1e-4f);
    EXPECT_NEAR(side.y, 6.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(side.z - 7.0f), 1.0f, 1e-4f);
}

}  // namespace
