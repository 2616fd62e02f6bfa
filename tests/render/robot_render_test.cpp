// Robot drawing on the recording device: the robot effect's techniques, the
// model table's buffers and textures from generated content, the technique each
// pass and distance picks, the distance rules of the robots' pass, the world
// objects drawn through temporary records, the self-shadow maps, the base lights
// and the light map's casters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "contentgen/ms3d_writer.h"
#include "contentgen/robot_models.h"
#include "game/world_host.h"
#include "models/model.h"
#include "physics/havok.h"
#include "platform/gfx/effect.h"
#include "render/projective_textures.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "render/robot_self_shadow.h"
#include "render_fixture.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/robot_weapons.h"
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

// The scene's 2048 x 2048 depth surface the self-shadow maps draw with.
class RobotSelfShadow : public RobotRender {
protected:
    void SetUp() override {
        RobotRender::SetUp();
        if (!device) return;
        ASSERT_EQ(device->CreateDepthStencilSurface(2048, 2048, gfx::Format::D24S8, &g_projective.lightMapDepth),
                  gfx::kOk);
        InitRobots();
        for (EnvironmentBuilding& b : EnvironmentBuildings) b = EnvironmentBuilding{};
        for (Vec3& craft : CraftPositions) craft = Vec3{0.0f, 0.0f, 9000.0f};
        ClearWorldObjectPositions();
    }
    void TearDown() override {
        if (g_projective.lightMapDepth) g_projective.lightMapDepth->Release();
        g_projective.lightMapDepth = nullptr;
        g_engine.m_gui.m_menuActive = 0;
        RobotRender::TearDown();
    }
    static bool IsIdentity(const Matrix4x4& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
        return true;
    }
};

// Robots near the camera (and the player's anywhere) get their own map, drawn
// from the light and then used by their lit technique; a robot that leaves the
// range drops its map, and the pass leaves the scene's target as it found it.
TEST_F(RobotSelfShadow, NearRobotsKeepAMapAndDropItWhenTheyLeave) {
    CRobot& near = Robot(0, 10.0f, 0.0f);
    CRobot& far = Robot(1, 100.0f, 0.0f);
    CRobot& player = Robot(2, 0.0f, 120.0f);
    PlayerRobotIndex = 2;
    gfx::Surface* sceneTarget = nullptr;
    device->GetRenderTarget(0, &sceneTarget);
    const int selfShadowDraws = Rec()->CountCalls("Begin data/shaders/robots.fx SelfShadowMap");
    RenderRobots(-1, 0);
    ASSERT_NE(near.m_pSelfShadowTexture, nullptr);
    EXPECT_NE(near.m_pSelfShadowSurface, nullptr);
    EXPECT_EQ(near.m_bSelfShadow, 1);
    EXPECT_FALSE(IsIdentity(near.m_mSelfShadow));
    EXPECT_NE(player.m_pSelfShadowTexture, nullptr);
    EXPECT_EQ(far.m_pSelfShadowTexture, nullptr);
    EXPECT_EQ(far.m_bSelfShadow, 0);
    EXPECT_GT(Rec()->CountCalls("Begin data/shaders/robots.fx SelfShadowMap"), selfShadowDraws);
    EXPECT_GE(Rec()->CountCalls("Begin data/shaders/robots.fx NormalMappingDirectionalLightingLuminositySelfShadow"),
              1);
    EXPECT_GE(Rec()->CountCalls("CreateTexture 1024x1024 1 R32F"), 2);
    gfx::Surface* after = nullptr;
    device->GetRenderTarget(0, &after);
    EXPECT_EQ(after, sceneTarget);
    if (after) after->Release();
    if (sceneTarget) sceneTarget->Release();

    near.m_vPosition = Vec3{60.0f, 0.0f, 0.0f};
    RenderRobots(-1, 0);
    EXPECT_EQ(near.m_pSelfShadowTexture, nullptr);
    EXPECT_EQ(near.m_pSelfShadowSurface, nullptr);
    EXPECT_EQ(near.m_bSelfShadow, 0);
    EXPECT_TRUE(IsIdentity(near.m_mSelfShadow));
    EXPECT_NE(player.m_pSelfShadowTexture, nullptr);
}

// Before a device reset and at shutdown every map goes, the menu's title text
// included; the next pass makes them again.
TEST_F(RobotSelfShadow, TheDeviceReleaseDropsEveryMap) {
    CRobot& near = Robot(0, 5.0f, 0.0f);
    RenderRobots(-1, 0);
    ASSERT_NE(near.m_pSelfShadowTexture, nullptr);
    g_engine.m_gui.m_menuActive = 1;
    const int before = Rec()->CountCalls("CreateTexture 1024x1024 1 R32F");
    RenderRobots(-1, 0);
    EXPECT_EQ(Rec()->CountCalls("CreateTexture 1024x1024 1 R32F"), before + 1);  // the title text's
    g_engine.m_gui.m_menuActive = 0;
    ReleaseRobotResources();
    EXPECT_EQ(near.m_pSelfShadowTexture, nullptr);
    EXPECT_EQ(near.m_pSelfShadowSurface, nullptr);
    InitRobots();
    RenderRobots(-1, 0);
    EXPECT_NE(near.m_pSelfShadowTexture, nullptr);
}

// Without the scene's depth surface the map is kept but nothing is drawn into
// it, and the failure is told.
TEST_F(RobotSelfShadow, AMissingDepthSurfaceIsToldAndDrawsNothingIntoTheMap) {
    g_projective.lightMapDepth->Release();
    g_projective.lightMapDepth = nullptr;
    CRobot& near = Robot(0, 5.0f, 0.0f);
    const int before = Rec()->CountCalls("Begin data/shaders/robots.fx SelfShadowMap");
    RenderRobots(-1, 0);
    EXPECT_EQ(Rec()->CountCalls("Begin data/shaders/robots.fx SelfShadowMap"), before);
    bool told = false;
    for (int i = 0; i < CONSOLE_LINE_COUNT; ++i)
        told = told || std::string(g_engine.m_console.m_lines[i])
                               .find(
                                   "FAILED SetDepthStencilSurface() in "
                                   "CROBOT::RenderSelfShadow()") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_NE(near.m_pSelfShadowTexture, nullptr);
}

// The base lights are the bunker interior's ten lamps at each base: a robot in
// a base is lit from the nearest one, its light turning half-way each frame.
TEST_F(RobotSelfShadow, ARobotInABaseTurnsToTheNearestLamp) {
    TeamBasePositions[0][0] = 0.0f;
    TeamBasePositions[0][2] = 0.0f;
    TeamBasePositions[1][0] = 1000.0f;
    TeamBasePositions[1][2] = 1000.0f;
    Vec3 lamps[BASE_LIGHT_COUNT];
    ASSERT_EQ(BaseLightPositions(0, lamps), BASE_LIGHT_COUNT);
    const Vec3 lamp = lamps[3];
    Vec3 nearest{}, second{}, place{};
    FindNearestBaseLights(lamp.x, lamp.y - 5.0f, lamp.z, &nearest, &second, &place);
    EXPECT_NEAR(nearest.y, -1.0f, 1e-5f);  // straight below the lamp
    EXPECT_NEAR(place.x, lamp.x, 1e-5f);
    EXPECT_NEAR(second.x * second.x + second.y * second.y + second.z * second.z, 1.0f, 1e-4f);
    Vec3 untouched{7.0f, 7.0f, 7.0f};
    FindNearestBaseLights(0.0f, 0.0f, 0.0f, &untouched, nullptr);
    EXPECT_EQ(untouched.x, 7.0f);  // a missing output: nothing is written

    CRobot& inside = Robot(0, lamp.x, lamp.z);
    inside.m_vPosition.y = lamp.y - 5.0f;
    inside.m_vLightDir = Vec3{1.0f, 0.0f, 0.0f};
    EXPECT_TRUE(SmoothRobotBaseLight(&inside));
    EXPECT_LT(inside.m_vLightDir.y, -0.3f);
    EXPECT_GT(inside.m_vLightDir.x, 0.5f);  // half-way, not at once
    for (int i = 0; i < 20; ++i) SmoothRobotBaseLight(&inside);
    EXPECT_NEAR(inside.m_vLightDir.y, -1.0f, 0.01f);
    EXPECT_NEAR(inside.m_vLightPos.x, lamp.x, 0.01f);
    CRobot& outside = Robot(1, 500.0f, 500.0f);
    outside.m_vLightDir = Vec3{1.0f, 0.0f, 0.0f};
    EXPECT_FALSE(SmoothRobotBaseLight(&outside));
    EXPECT_EQ(outside.m_vLightDir.x, 1.0f);

    // The interior model is drawn with its lamps' places handed to the effect.
    RenderEnvironmentObjects(0, 0, 1);
    Vec4 handed[BASE_LIGHT_COUNT] = {};
    ASSERT_EQ(g_robotEffect->GetValue("interiorLights", handed, sizeof(handed)), gfx::kOk);
    EXPECT_TRUE(handed[9].x == lamps[9].x || handed[9].x == lamps[9].x + 1000.0f);
    EXPECT_EQ(handed[9].w, 1.0f);
}

// The light map's casters: each robot's chassis, the missiles in flight (not
// those waiting in their silos), and the silos' marker lights.
TEST_F(RobotSelfShadow, TheLightMapGetsRobotsMissilesInFlightAndSiloMarkers) {
    Robot(0, 10.0f, 0.0f);
    const int shadows = Rec()->CountCalls("Begin data/shaders/robots.fx ShadowMap");
    RenderRobotShadow(0);
    RenderRobotShadow(64);  // outside the pool: nothing
    RenderRobotShadow(-1);
    EXPECT_EQ(Rec()->CountCalls("Begin data/shaders/robots.fx ShadowMap"), shadows + 1);

    LoadRow(38);
    for (IcbmRecord& m : IcbmRecords) ResetIcbmRecord(&m);
    IcbmRecords[2].inFlight = 1;
    IcbmRecords[2].position = Vec3{30.0f, 400.0f, 0.0f};
    RenderIcbmShadows();
    EXPECT_EQ(Rec()->CountCalls("Begin data/shaders/robots.fx ShadowMap"), shadows + 2);

    EnvironmentBuildings[5] = {{100.0f, 20.0f, -40.0f}, ENVIRONMENT_KIND_SILO};
    EnvironmentBuildings[11] = {{-300.0f, 20.0f, 60.0f}, ENVIRONMENT_KIND_SILO};
    EnvironmentBuildings[6] = {{5.0f, 20.0f, 5.0f}, 30};
    float markers[4][2] = {};
    ASSERT_EQ(MarkerLights(markers, 4), 2);
    EXPECT_EQ(markers[0][0], 100.0f);
    EXPECT_EQ(markers[0][1], -40.0f);
    EXPECT_EQ(markers[1][0], -300.0f);
    EXPECT_EQ(MarkerLights(markers, 1), 1);  // never more than asked for
    ClearWorldObjectPositions();
}

}  // namespace

namespace {

// The model-space height of a loaded model's highest vertex, of one joint's vertices
// when `bone` is given (vertices are kept in their joint's space, and the generated
// joints carry no rotation).
float ModelTop(const CModel& model, int bone = -1) {
    float top = -1e9f;
    for (int32_t v = 0; v < model.m_NumVertices; ++v) {
        const ModelVertex& vertex = model.m_pVertices[v];
        if (bone >= 0 && vertex.m_BoneIndex != bone) continue;
        float y = vertex.m_Position[1];
        if (vertex.m_BoneIndex >= 0 && vertex.m_BoneIndex < model.m_NumJoints)
            y += model.m_pJoints[vertex.m_BoneIndex].m_Absolute.m[3][1];
        if (y > top) top = y;
    }
    return top;
}

}  // namespace

// The turret is drawn at the chassis's "slot0" joint and the hull around the chassis's
// origin: each generated chassis puts the mount on its roof, so the turret does not
// float, and the muzzle the gun view looks from (a unit above the mount) clears the
// hull and every weapon's turret.
TEST_F(RobotRender, TurretsSitOnTheHullAndTheMuzzleClearsTheBody) {
    InitRobots();
    int chassisChecked = 0;
    for (const RobotModelRow& chassisRow : RobotModelRows) {
        if (chassisRow.kind != ROBOT_KIND_CHASSIS) continue;
        const CModel* chassis = RobotModelAt(chassisRow.index);
        ASSERT_NE(chassis, nullptr) << chassisRow.file;
        const int mount = chassis->FindJointIndex("slot0");
        ASSERT_GE(mount, 0) << chassisRow.file;
        const float roof = ModelTop(*chassis, chassis->FindJointIndex("body"));
        const float mountY = chassis->m_pJoints[mount].m_Absolute.m[3][1];
        EXPECT_NEAR(mountY, roof, 0.01f) << chassisRow.file;
        for (const RobotModelRow& weaponRow : RobotModelRows) {
            if (weaponRow.kind != ROBOT_KIND_WEAPON) continue;
            const CModel* weapon = RobotModelAt(weaponRow.index);
            ASSERT_NE(weapon, nullptr) << weaponRow.file;
            CRobot& r = Robot(0, 0.0f, 0.0f, chassisRow.index, weaponRow.index);
            Vec3 muzzle{}, aim{};
            GetRobotMuzzle(r, &muzzle, &aim);
            EXPECT_GT(muzzle.y, mountY + ModelTop(*weapon) + 0.25f) << chassisRow.file << " + " << weaponRow.file;
        }
        ++chassisChecked;
    }
    EXPECT_GE(chassisChecked, 4);
}
