// The game's static load: the city's tiles from their collision sets, and the
// bases, environment buildings and vegetation from the model table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "city/city.h"
#include "city/city_links.h"
#include "city/tile_types.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "engine/console.h"
#include "physics/physics_fixture.h"
#include "physics/static_collision.h"
#include "physics/tile_collision.h"
#include "world/vegetation_table.h"
#include "world/world_objects.h"

using namespace physics_test;

namespace {

constexpr int GRASS = 0;
constexpr int ROAD = 1;
constexpr int BUILDING = 2;        // its collision set is shared by every one-tile building row
constexpr float ROOF = 1.5f;       // building height in model units
constexpr float GROUND = 40.0f;    // the fixture's flat ground

// The building's footprint in model units: off-centre along z, so a set used
// with the wrong quarter-turn misses the point it should cover.
constexpr float BOX_MIN[3] = {-0.4f, 0.0f, 0.1f};
constexpr float BOX_MAX[3] = {0.4f, ROOF, 0.4f};

class CityCollision : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        char pattern[] = "/tmp/bx_physics_city_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_NE(getcwd(oldDir, sizeof(oldDir)), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::filesystem::create_directories("data/models/tiles");
        content::Ms3dModel building;
        const int skin = content::AddMaterial(building, "skin", "building.tga");
        content::AddBox(building, "visual", skin, BOX_MIN, BOX_MAX);
        content::AddBox(building, "detail", skin, BOX_MIN, BOX_MAX);
        content::AddBox(building, "collision", skin, BOX_MIN, BOX_MAX);
        ASSERT_TRUE(content::SaveMs3d("data/models/tiles/tile3.ms3d", building));
        content::Ms3dModel flat;
        const int surface = content::AddMaterial(flat, "surface", "road.tga");
        const float lo[3] = {-0.5f, 0.0f, -0.5f};
        const float hi[3] = {0.5f, 0.01f, 0.5f};
        content::AddBox(flat, "surface", surface, lo, hi);
        ASSERT_TRUE(content::SaveMs3d("data/models/tiles/HighResStraightRoad.ms3d", flat));
        ASSERT_TRUE(content::SaveMs3d("data/models/tiles/tile1.ms3d", flat));
        CityServices = {};
        CityServices.heights = &grid;
        FillTileTypes();
        ASSERT_GT(TileTypes[BUILDING].collisionTriangleCount, 0);
        ASSERT_EQ(TileTypes[ROAD].collisionTriangleCount, 0);
        CitySize = 4;
        ResetCity(&g_city);
        FillGrid(static_cast<uint8_t>(GROUND));
        ClearWorldObjectPositions();
        VegetationRowCount = 0;
        SetStaticCollisionFiller(nullptr);  // the game's filler
    }

    void TearDown() override {
        PhysicsFixture::TearDown();
        ReleaseTileTypes();
        CityServices = {};
        ASSERT_EQ(chdir(oldDir), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Height of the first thing a ray straight down meets at (x, z), or -1.
    static float DownAt(float x, float z) {
        phys::RayHit hit;
        if (!World()->CastRay(phys::Vec3{x, 300.0f, z}, phys::Vec3{x, -10.0f, z}, &hit)) {
            return -1.0f;
        }
        return hit.position.y;
    }

    std::string dir;
    char oldDir[PATH_MAX] = {};
};

TEST_F(CityCollision, BuildingTilesStandToTheirRoofsAndRoadsLeaveTheGround) {
    SetTile(&g_city, BUILDING, 1, 1, 0.0f);
    SetTile(&g_city, ROAD, 2, 1, 90.0f);
    SetTile(&g_city, BUILDING, 3, 3, 0.0f);
    grid.heights[3 * HEIGHT_GRID_SIZE + 3] = 60;  // the second building stands higher
    CHavok::ResetWorld();
    // Unturned, the drawn building covers z from 0.8 to 3.2 units short of the tile's centre.
    EXPECT_NEAR(DownAt(TileCentre(1), TileCentre(1) - 2.0f), GROUND + 8.0f * ROOF, 0.06f);
    EXPECT_NEAR(DownAt(TileCentre(1), TileCentre(1) + 2.0f), GROUND, 0.06f);
    EXPECT_NEAR(DownAt(TileCentre(3) + 3.0f, TileCentre(3) - 3.0f), 60.0f + 8.0f * ROOF, 0.06f);
    EXPECT_NEAR(DownAt(TileCentre(2), TileCentre(1)), GROUND, 0.06f);  // road: the terrain
    EXPECT_NEAR(DownAt(TileCentre(0), TileCentre(0)), GROUND, 0.06f);  // grass
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(CityCollision, OneMeshPerTileTypeAndTurnSharedByItsTiles) {
    SetTile(&g_city, BUILDING, 0, 0, 0.0f);
    SetTile(&g_city, BUILDING, 0, 1, 0.0f);
    SetTile(&g_city, BUILDING, 0, 2, 360.0f);  // a whole turn is no turn
    SetTile(&g_city, BUILDING, 0, 3, 90.0f);
    CHavok::ResetWorld();
    // Terrain, two bases of two models each, four tiles.
    EXPECT_EQ(World()->BodyCount(), 1 + 4 + 4);
    ASSERT_NE(TileMeshShapeCache[BUILDING][0].shape, nullptr);
    EXPECT_EQ(TileMeshShapeCache[BUILDING][0].shape->Kind(), phys::ShapeKind::TriangleMesh);
    EXPECT_EQ(TileMeshShapeCache[BUILDING][0].shape->ReferenceCount(), 1 + 3);
    EXPECT_EQ(TileMeshShapeCache[BUILDING][1].shape->ReferenceCount(), 1 + 1);
    EXPECT_EQ(TileMeshShapeCache[BUILDING][2].shape, nullptr);
    EXPECT_EQ(TileMeshShapeCache[ROAD][0].shape, nullptr);
}

// The collision of each turn covers what is drawn for that turn: the middle of
// the drawn footprint is roof, the point opposite it across the tile is ground.
TEST_F(CityCollision, EachQuarterTurnUsesItsOwnCollisionSet) {
    for (int q = 0; q < 4; ++q) {
        SetTile(&g_city, BUILDING, 2, 2, 90.0f * q);
        CHavok::ResetWorld();
        const float* box = TileTypes[BUILDING].footprint[q];  // min x, y, z, max x, y, z
        const float dx = 4.0f * (box[0] + box[3]);
        const float dz = 4.0f * (box[2] + box[5]);
        EXPECT_NEAR(DownAt(TileCentre(2) + dx, TileCentre(2) + dz), GROUND + 8.0f * ROOF, 0.06f) << "turn " << q;
        EXPECT_NEAR(DownAt(TileCentre(2) - dx, TileCentre(2) - dz), GROUND, 0.06f) << "turn " << q;
    }
}

TEST_F(CityCollision, QuarterTurnsOfRotations) {
    const struct {
        float degrees;
        int turn;
    } cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {450, 1}, {-90, 3}, {89.9f, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TileQuarterTurn(c.degrees), c.turn) << c.degrees;
    }
}

TEST_F(CityCollision, BrokenCollisionSetIsSkippedWithOneLogLine) {
    TileTypes[BUILDING].collisionTriangles[3].vertices[1] = TileTypes[BUILDING].collisionVertexCount;
    SetTile(&g_city, BUILDING, 1, 1, 0.0f);
    SetTile(&g_city, BUILDING, 1, 2, 0.0f);
    testing::internal::CaptureStdout();
    CHavok::ResetWorld();
    CHavok::ResetWorld();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(World()->BodyCount(), 1 + 4);
    size_t lines = 0;
    for (size_t at = log.find("broken collision set"); at != std::string::npos;
         at = log.find("broken collision set", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
}

TEST_F(CityCollision, WorldObjectsAndVegetationJoinTheTiles) {
    SetTile(&g_city, BUILDING, 1, 1, 0.0f);
    TeamBasePositions[0][1] = GROUND;
    TeamBasePositions[1][1] = GROUND;
    Models()[33] = {"*silo", CubeCorners(2.0f, 12)};
    EnvironmentBuildings[0] = {{100.0f, GROUND, 100.0f}, 33};
    EnvironmentBuildings[1] = {{200.0f, GROUND, 100.0f}, 34};  // no model: skipped with its line
    VegetationRows[0][0] = -100.0f;
    VegetationRows[0][1] = GROUND;
    VegetationRows[0][2] = -100.0f;
    VegetationRows[0][3] = 1.0f;
    VegetationRowCount = 1;
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), 1 + 4 + 1 + 1 + 1);
    EXPECT_NEAR(DownAt(100.0f, 100.0f), GROUND + 2.0f, 0.06f);
    EXPECT_NEAR(DownAt(-100.0f, -100.0f), GROUND + 0.5f, 0.06f);
    EXPECT_NEAR(DownAt(TeamBasePositions[1][0], TeamBasePositions[1][2]), GROUND + 4.0f, 0.06f);
    EXPECT_EQ(ConsoleCount("invalid source model AddWorldCollisionTriShape()! Index 34 Mesh 0"), 1);
    // A count past the table is refused, not read beyond it.
    VegetationRowCount = VEGETATION_ROW_LIMIT + 1;
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), 1 + 4 + 1 + 1);
}

// "reset_physics" twice in a row: one terrain and one static load, and no
// reference left behind on the shared meshes.
TEST_F(CityCollision, ResetPhysicsTwiceKeepsOneStaticLoad) {
    for (int y = 0; y < 4; ++y) {
        SetTile(&g_city, BUILDING, 1, y, 90.0f * y);
    }
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    const int built = World()->BodyCount();
    EXPECT_EQ(built, 1 + 4 + 4);
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 80.0f, 0.0f});
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    EXPECT_EQ(World()->BodyCount(), built);
    for (int q = 0; q < 4; ++q) {
        ASSERT_NE(TileMeshShapeCache[BUILDING][q].shape, nullptr);
        EXPECT_EQ(TileMeshShapeCache[BUILDING][q].shape->ReferenceCount(), 2) << q;
    }
    EXPECT_EQ(MeshShapeCache[8]->ReferenceCount(), 3);  // the cache and one body per base
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

}  // namespace
