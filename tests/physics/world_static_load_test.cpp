// The world's static load as CreateWorld fills it: the two team bases, the
// environment buildings and the vegetation, from the model table's first groups.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/console.h"
#include "physics/physics_fixture.h"
#include "world/vegetation_table.h"
#include "world/world_objects.h"

using namespace physics_test;

namespace {

constexpr float GROUND = 40.0f;  // the fixture's flat ground
constexpr int32_t SILO_MODEL = 33;
constexpr int32_t WALLS_MODEL = 35;  // first group not marked for collision

class WorldStaticLoad : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        ClearWorldObjectPositions();
        VegetationRowCount = 0;
        SetStaticCollisionFiller(nullptr);  // the game's filler
        Models()[SILO_MODEL] = {"*silo", CubeCorners(2.0f, 12)};
        Models()[WALLS_MODEL] = {"walls", CubeCorners(2.0f, 12)};
        TeamBasePositions[0][1] = GROUND;
        TeamBasePositions[1][1] = GROUND;
    }

    void TearDown() override {
        PhysicsFixture::TearDown();
        ClearWorldObjectPositions();
        VegetationRowCount = 0;
    }

    static void PlaceVegetation(int row, float x, float z, float kind) {
        VegetationRows[row][0] = x;
        VegetationRows[row][1] = GROUND;
        VegetationRows[row][2] = z;
        VegetationRows[row][3] = kind;
        VegetationRowCount = row + 1;
    }

    // Height of the first thing a ray straight down meets at (x, z), or -1.
    static float DownAt(float x, float z) {
        phys::RayHit hit;
        if (!World()->CastRay(phys::Vec3{x, 300.0f, z}, phys::Vec3{x, -10.0f, z}, &hit)) {
            return -1.0f;
        }
        return hit.position.y;
    }

    // The terrain and both bunker models at each of the two bases.
    static constexpr int TERRAIN_AND_BASES = 1 + 4;
};

TEST_F(WorldStaticLoad, BasesBuildingsAndVegetationCollideSharingOneMeshPerModel) {
    EnvironmentBuildings[0] = {{100.0f, GROUND, 100.0f}, SILO_MODEL};
    EnvironmentBuildings[5] = {{200.0f, GROUND, 100.0f}, SILO_MODEL};
    PlaceVegetation(0, -100.0f, -100.0f, 1.0f);
    PlaceVegetation(1, -120.0f, -100.0f, 1.9f);  // truncated to kind 1 as well
    PlaceVegetation(2, -140.0f, -100.0f, 0.0f);
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), TERRAIN_AND_BASES + 2 + 3);
    EXPECT_NEAR(DownAt(TeamBasePositions[0][0], TeamBasePositions[0][2]), GROUND + 4.0f, 0.06f);
    EXPECT_NEAR(DownAt(TeamBasePositions[1][0], TeamBasePositions[1][2]), GROUND + 4.0f, 0.06f);
    EXPECT_NEAR(DownAt(100.0f, 100.0f), GROUND + 2.0f, 0.06f);
    EXPECT_NEAR(DownAt(200.0f, 100.0f), GROUND + 2.0f, 0.06f);
    EXPECT_NEAR(DownAt(-120.0f, -100.0f), GROUND + 0.5f, 0.06f);
    EXPECT_NEAR(DownAt(150.0f, 100.0f), GROUND, 0.06f);  // between the buildings: the terrain
    // One mesh per model, one body per instance: the cache's reference plus one per body.
    const struct {
        int32_t model;
        int references;
    } meshes[] = {{8, 1 + 2}, {14, 1 + 2}, {SILO_MODEL, 1 + 2}, {11, 1 + 2}, {10, 1 + 1}};
    for (const auto& m : meshes) {
        ASSERT_NE(MeshShapeCache[m.model], nullptr) << m.model;
        EXPECT_EQ(MeshShapeCache[m.model]->Kind(), phys::ShapeKind::TriangleMesh) << m.model;
        EXPECT_EQ(MeshShapeCache[m.model]->ReferenceCount(), m.references) << m.model;
    }
    EXPECT_EQ(MeshShapeCache[12], nullptr);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(WorldStaticLoad, TreeCollisionSettingDecidesTheVegetation) {
    const struct {
        float setting;
        bool collides;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.99f, false}, {1.0f, true}, {2.0f, true}};
    for (const auto& c : cases) {
        ConsoleVariables[GV_ENABLE_TREE_COLLISION].value = c.setting;
        PlaceVegetation(0, -100.0f, -100.0f, 1.0f);
        PlaceVegetation(1, -120.0f, -100.0f, 2.0f);
        CHavok::ResetWorld();
        EXPECT_EQ(World()->BodyCount(), TERRAIN_AND_BASES + (c.collides ? 2 : 0)) << c.setting;
        EXPECT_NEAR(DownAt(-100.0f, -100.0f), c.collides ? GROUND + 0.5f : GROUND, 0.06f) << c.setting;
        // The bases do not depend on the setting.
        EXPECT_NEAR(DownAt(TeamBasePositions[0][0], TeamBasePositions[0][2]), GROUND + 4.0f, 0.06f) << c.setting;
    }
}

TEST_F(WorldStaticLoad, MissingModelIsReportedAndPlainGroupGetsNothingSilently) {
    EnvironmentBuildings[0] = {{100.0f, GROUND, 100.0f}, 34};  // no model in row 34
    EnvironmentBuildings[1] = {{200.0f, GROUND, 100.0f}, WALLS_MODEL};
    PlaceVegetation(0, -100.0f, -100.0f, 5.0f);  // model 15: none
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), TERRAIN_AND_BASES);
    EXPECT_EQ(ConsoleCount("ERROR: Unable to add Havok object to scene, invalid source model "
                           "AddWorldCollisionTriShape()! Index 34 Mesh 0"),
              1);
    EXPECT_EQ(ConsoleCount("AddWorldCollisionTriShape()! Index 15 Mesh 0"), 1);
    EXPECT_EQ(ConsoleCount("Index 35"), 0);
    EXPECT_EQ(ConsoleCount("ERROR"), 2);
    EXPECT_EQ(MeshShapeCache[WALLS_MODEL], nullptr);
    EXPECT_NEAR(DownAt(200.0f, 100.0f), GROUND, 0.06f);
}

TEST_F(WorldStaticLoad, VegetationCountOutsideTheTableAddsNone) {
    PlaceVegetation(0, -100.0f, -100.0f, 1.0f);
    for (int32_t count : {VEGETATION_ROW_LIMIT + 1, -1, INT32_MAX}) {
        VegetationRowCount = count;
        CHavok::ResetWorld();
        EXPECT_EQ(World()->BodyCount(), TERRAIN_AND_BASES) << count;
    }
}

// "reset_physics" twice in a row: one terrain and one static load, and no
// reference left behind on the shared meshes.
TEST_F(WorldStaticLoad, ResetPhysicsTwiceKeepsOneStaticLoad) {
    EnvironmentBuildings[0] = {{100.0f, GROUND, 100.0f}, SILO_MODEL};
    PlaceVegetation(0, -100.0f, -100.0f, 1.0f);
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    const int built = World()->BodyCount();
    EXPECT_EQ(built, TERRAIN_AND_BASES + 1 + 1);
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 80.0f, 0.0f});
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    EXPECT_EQ(World()->BodyCount(), built);
    EXPECT_EQ(MeshShapeCache[8]->ReferenceCount(), 1 + 2);
    EXPECT_EQ(MeshShapeCache[SILO_MODEL]->ReferenceCount(), 1 + 1);
    EXPECT_EQ(MeshShapeCache[11]->ReferenceCount(), 1 + 1);
    EXPECT_NEAR(DownAt(100.0f, 100.0f), GROUND + 2.0f, 0.06f);
    EXPECT_NEAR(DownAt(-100.0f, -100.0f), GROUND + 0.5f, 0.06f);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

}  // namespace
