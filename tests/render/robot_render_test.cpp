// Robot drawing on the recording device: the robot effect's techniques, the
// model table's buffers and textures from generated content, the technique each
// pass and distance picks, the distance rules of the robots' pass, and the
// world objects drawn through temporary records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "contentgen/ms3d_writer.h"
#include "contentgen/robot_models.h"
#include "game/world_host.h"
#include "physics/havok.h"
#include "platform/gfx/effect.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "render_fixture.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/world_objects.h"

namespace {

class RobotRender : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (!device) return;
        InstallWorldHost(&g_engine);
        g_engine.m_gui.m_menuActive = 0;
        std::filesystem::create_directories("data/shaders");
        std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/shaders/robots.fx", "data/shaders/robots.fx");
        std::vector<content::GeneratedFile> files;
        content::AddRobotContent(files);
        for (const content::GeneratedFile& file : files) {
            const std::filesystem::path path = std::filesystem::path("data") / file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        }
        InstallRobotRenderer();
        for (float& c : g_engine.m_camPos) c = 0.0f;
        for (CRobot& r : g_world.m_robots) r = CRobot{};
        PlayerRobotIndex = -1;
    }
    void TearDown() override {
        ReleaseRobotResources();
        RobotModelGpu = RobotModelGpuHooks{};
        for (CRobot& r : g_world.m_robots) r = CRobot{};
        RenderFixture::TearDown();
    }
    void LoadRow(int32_t index) {
        for (const RobotModelRow& row : RobotModelRows)
            if (row.index == index) LoadRobotModel(index, row);
    }
    static CRobot& Robot(int32_t i, float x, float z, int32_t chassis = 3, int32_t weapon = 17) {
        CRobot& r = g_world.m_robots[i];
        r = CRobot{};
        r.m_iIndex = i;
        r.m_bInUse = 1;
        r.m_bVisible = 1;
        r.m_Parts[0].m_iModel = chassis;
        r.m_Parts[1].m_iModel = weapon;
        r.m_vPosition = Vec3{x, 0.0f, z};
        return r;
    }
};

TEST_F(RobotRender, TheEffectHoldsEveryTechniqueTheDrawingNames) {
    LoadRobotEffect();
    ASSERT_NE(g_robotEffect, nullptr);
    ASSERT_NE(g_robotDeclaration, nullptr);
    for (const char* name : {"NormalMappingDirectionalLighting",
                             "NormalMappingDirectionalLightingAnimated",
                             "NormalMappingDirectionalLightingLuminosity",
                             "NormalMappingDirectionalLightingLuminosityAnimated",
                             "NormalMappingDirectionalLightingLuminositySelfShadow",
                             "NormalMappingDirectionalLightingLuminositySelfShadowAnimated",
                             "ShadowMap",
                             "BuildingInterior",
                             "BuildingExterior",
                             "SimpleDirLighting",
                             "AnimatedFlag",
                             "SimpleDirLighting_Post",
                             "SimpleDirLightingAnimated_Post",
                             "SelfShadowMap",
                             "SelfShadowMapAnimated",
                             "RenderGibs",
                             "HumanRagdollLighting",
                             "TerrainNormalMappingDirectionalLighting",
                             "TerrainNormalMappingDirectionalLightingLow",
                             "TerrainNormalMappingDirectionalLighting_Post",
                             "RoadNormalMappingDirectionalLighting",
                             "RoadNormalMappingDirectionalLightingLow"}) {
        EXPECT_TRUE(g_robotEffect->HasTechnique(name)) << name;
    }
    for (const char* name : {"light.dir", "material.diffuse", "worldAnimationMatrices", "gShadowHeightOffsets",
                             "gLuminosityColor", "interiorLights", "colorMapTexture", "gWorldPos"}) {
        EXPECT_TRUE(g_robotEffect->HasParameter(name)) << name;
    }
}

TEST_F(RobotRender, ALoadedRowHasBuffersPerMaterialAndTexturesAtBothLevels) {
    InitRobots();
    const RobotModelRecord& chassis = RobotModel[3];
    ASSERT_NE(chassis.m_pModel, nullptr);
    ASSERT_NE(chassis.m_pModelLod, nullptr);
    EXPECT_EQ(chassis.m_iKind, ROBOT_KIND_CHASSIS);
    EXPECT_GT(chassis.m_iTriangles[0], chassis.m_iTrianglesLod[0]);  // the low-detail model drops the wheels
    EXPECT_NE(chassis.m_pVB[0], nullptr);
    EXPECT_NE(chassis.m_pVBLod[0], nullptr);
    EXPECT_EQ(chassis.m_pVB[0]->GetLength(), uint32_t(chassis.m_iTriangles[0]) * 3 * ROBOT_VERTEX_BYTES);
    EXPECT_NE(chassis.m_Textures[0].nearLevel, nullptr);
    EXPECT_NE(chassis.m_Normals[0].farLevel, nullptr);
    EXPECT_NE(chassis.m_Speculars[0].nearLevel, nullptr);
    EXPECT_EQ(RobotModel[6].m_pModel, nullptr);  // an empty row
    EXPECT_EQ(RobotModel[17].m_iKind, ROBOT_KIND_WEAPON);
    EXPECT_EQ(RobotModel[8].m_iKind, ROBOT_KIND_BUNKER);
    // A reset gives the same rows again.
    ReleaseRobotResources();
    EXPECT_EQ(RobotModel[3].m_pModel, nullptr);
    InitRobots();
    EXPECT_EQ(RobotModel[3].m_iKind, ROBOT_KIND_CHASSIS);
    EXPECT_NE(RobotModel[3].m_pVB[0], nullptr);
}

TEST_F(RobotRender, TextureFoldersFollowKindAndQuality) {
    struct Case {
        float texQuality, oTexQuality;
        int32_t kind;
        int nearLevel, farLevel;
    } cases[] = {
        {4, 0, 0, 5, 5}, {1, 2, 0, 1, 3}, {1, 1, 8, 5, 5}, {1, 2, 12, 1, 1}, {2, 2, 3, 2, 3}, {1, 2, 11, 4, 5},
    };
    for (const Case& c : cases) {
        ConsoleVariables[GV_TEXTURE_QUALITY].value = c.texQuality;
        ConsoleVariables[GV_O_TEX_QUALITY].value = c.oTexQuality;
        EXPECT_EQ(RobotNearTextureLevel(c.kind), c.nearLevel) << c.kind;
        EXPECT_EQ(RobotFarTextureLevel(c.kind), c.farLevel) << c.kind;
    }
}

TEST_F(RobotRender, ThePassAndDistancePickTheTechnique) {
    InitRobots();
    ConsoleVariables[GV_O_SHADER_QUALITY].value = 2.0f;
    CRobot& r = Robot(0, 10.0f, 0.0f);
    struct Case {
        int32_t slot;
        uint8_t shadow, post, selfShadow, building;
        float distance;
        const char* technique;
    } cases[] = {
        {0, 0, 0, 0, 0, 10.0f, "NormalMappingDirectionalLightingLuminosity"},
        {1, 0, 0, 0, 0, 10.0f, "NormalMappingDirectionalLightingLuminosityAnimated"},
        {0, 0, 0, 0, 0, 200.0f, "SimpleDirLighting"},
        {0, 1, 0, 0, 0, 10.0f, "ShadowMap"},
        {1, 0, 1, 0, 0, 10.0f, "SimpleDirLightingAnimated_Post"},
        {0, 0, 1, 0, 0, 10.0f, "SimpleDirLighting_Post"},
        {1, 0, 0, 1, 0, 10.0f, "SelfShadowMapAnimated"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(RobotTechnique(r, c.slot, c.shadow, c.post, c.selfShadow, c.building, c.distance), c.technique);
    }
    CRobot base;
    base.m_Parts[0].m_iModel = 8;
    base.m_Parts[1].m_iModel = 14;
    EXPECT_STREQ(RobotTechnique(base, 0, 0, 0, 0, 1, 10.0f), "BuildingInterior");
    EXPECT_STREQ(RobotTechnique(base, 1, 0, 0, 0, 1, 10.0f), "BuildingExterior");
    ConsoleVariables[GV_O_SHADER_QUALITY].value = 0.0f;
    EXPECT_STREQ(RobotTechnique(r, 0, 0, 0, 0, 0, 5.0f), "SimpleDirLighting");
}

TEST_F(RobotRender, ThePassDrawsNearRobotsWholeAndFarOnesByTheirChassis) {
    InitRobots();
    Robot(0, 20.0f, 0.0f);   // near: chassis and weapon
    Robot(1, 400.0f, 0.0f);  // far: the chassis alone
    CRobot& hidden = Robot(2, 30.0f, 0.0f);
    hidden.m_bVisible = 0;
    PhysicsPassCount = 0;
    for (EnvironmentBuilding& b : EnvironmentBuildings) b = EnvironmentBuilding{};
    for (Vec3& craft : CraftPositions) craft = Vec3{0.0f, 0.0f, 9000.0f};
    const int32_t chassisTriangles = RobotModel[3].m_iTriangles[0];
    const int32_t lowTriangles = RobotModel[3].m_iTrianglesLod[0];
    const int32_t weaponTriangles = RobotModel[17].m_iTriangles[0];
    const int before = Rec()->CountCalls("DrawPrimitive ");
    RenderRobots(-1, 0);
    const std::string near = "DrawPrimitive TriangleList 0 " + std::to_string(chassisTriangles);
    const std::string far = "DrawPrimitive TriangleList 0 " + std::to_string(lowTriangles);
    const std::string weapon = "DrawPrimitive TriangleList 0 " + std::to_string(weaponTriangles);
    EXPECT_GE(Rec()->CountCalls(near.c_str()), 1);
    EXPECT_GE(Rec()->CountCalls(far.c_str()), 1);
    EXPECT_GE(Rec()->CountCalls(weapon.c_str()), 1);
    const int mainPass = Rec()->CountCalls("DrawPrimitive ") - before;
    // The early depth pass draws only robots within 50.
    RenderRobots(-1, 1);
    const int depthPass = Rec()->CountCalls("DrawPrimitive ") - before - mainPass;
    EXPECT_LT(depthPass, mainPass);
    // Skipping robot 0 leaves its weapon out.
    const int beforeSkip = Rec()->CountCalls(weapon.c_str());
    RenderRobots(0, 0);
    EXPECT_EQ(Rec()->CountCalls(weapon.c_str()), beforeSkip);
}

TEST_F(RobotRender, TheBasesAndBuildingsAreDrawnThroughTemporaryRecords) {
    InitRobots();
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        TeamBasePositions[b][0] = 100.0f * float(b + 1);
        TeamBasePositions[b][2] = 0.0f;
    }
    for (EnvironmentBuilding& b : EnvironmentBuildings) b = EnvironmentBuilding{};
    EnvironmentBuildings[0] = {{50.0f, 0.0f, 0.0f}, 31};
    const int before = Rec()->CountCalls("DrawPrimitive ");
    RenderEnvironmentObjects(0, 0, 1);  // the interiors within 500
    const int interiors = Rec()->CountCalls("DrawPrimitive ") - before;
    EXPECT_EQ(interiors, 2);
    RenderEnvironmentObjects(0, 0, 0);  // exteriors and force fields
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive ") - before - interiors, 4);
    const int objects = Rec()->CountCalls("DrawPrimitive ");
    RenderCommandPoints(1, 0);  // the shadow pass leaves out the missiles
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive ") - objects, 1);
    ClearWorldObjectPositions();
}

}  // namespace
