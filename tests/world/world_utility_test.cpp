// The city and pool utilities: list counts cleared with storage kept, the
// walkability reset inside its table, the nearest-first comparators and the
// ray test against the actors' boxes and the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "city/tile_types.h"
#include "models/model.h"
#include "world/world_utility.h"
#include "world_fixture.h"

namespace {

TEST_F(WorldFixture, ClearingTheCityListsKeepsTheirStorage) {
    TrafficNode* nodes = new TrafficNode[3];
    g_city.trafficNodes = {3, nodes};
    g_city.humanNodes.count = 7;
    g_city.smokePointCount = 4;
    ClearCityArrays(&g_city);
    EXPECT_EQ(g_city.trafficNodes.count, 0);
    EXPECT_EQ(g_city.trafficNodes.items, nodes);
    EXPECT_EQ(g_city.humanNodes.count, 0);
    EXPECT_EQ(g_city.smokePointCount, 0);
}

// Walkable ground stays walkable through any number of resets (the editor runs
// one every 30 s), whatever the grid's size.
TEST_F(WorldFixture, TheVisibilityResetClearsItsCountsAndLeavesTheWalkabilityTable) {
    std::memset(g_city.visibilityMap, 7, sizeof(g_city.visibilityMap));
    for (int32_t size : {1, 3, CITY_MAX_SIZE, CITY_MAX_SIZE + 100}) {
        std::memset(g_city.walkability.cells, WALKABLE, sizeof(g_city.walkability.cells));
        g_city.walkability.cells[5] = BLOCKED;
        g_city.businessCount = 3;
        g_city.streetlights.count = 2;
        CitySize = size;
        ResetVisibility(&g_city);
        ResetVisibility(&g_city);
        EXPECT_EQ(g_city.businessCount, 0);
        EXPECT_EQ(g_city.streetlights.count, 0);
        EXPECT_EQ(g_city.walkability.cells[0], WALKABLE) << size;
        EXPECT_EQ(g_city.walkability.cells[5], BLOCKED) << size;
        EXPECT_EQ(g_city.visibilityMap[CITY_MAX_CELLS - 1], 7) << size;
    }
}

TEST(WorldUtility, UnitsSortNearestFirst) {
    constexpr int kUnits = 5;
    const float distances[kUnits] = {30.0f, 9999.0f, 5.0f, 30.0f, 12.0f};
    for (int i = 0; i < kUnits; ++i) {
        g_world.m_actors[i].m_fCameraDistance = distances[i];
        g_world.m_vehicles[i].m_fCameraDistance = distances[kUnits - 1 - i];
    }
    int32_t actors[kUnits] = {0, 1, 2, 3, 4};
    int32_t vehicles[kUnits] = {0, 1, 2, 3, 4};
    std::qsort(actors, kUnits, sizeof(int32_t), CompareActorDistance);
    std::qsort(vehicles, kUnits, sizeof(int32_t), CompareVehicleDistance);
    EXPECT_EQ(actors[0], 2);
    EXPECT_EQ(actors[1], 4);
    EXPECT_EQ(actors[4], 1);
    EXPECT_EQ(vehicles[0], 2);
    EXPECT_EQ(vehicles[4], 3);
    EXPECT_EQ(CompareActorDistance(&actors[2], &actors[3]), 0);
}

// A unit cube from (-1, 0, -1) to (1, 2, 1): twelve triangles.
void MakeBox(CModel* box) {
    static ModelVertex vertices[8];
    static ModelTriangle triangles[12];
    for (int i = 0; i < 8; ++i) {
        vertices[i].m_Position[0] = (i & 1) ? 1.0f : -1.0f;
        vertices[i].m_Position[1] = (i & 2) ? 2.0f : 0.0f;
        vertices[i].m_Position[2] = (i & 4) ? 1.0f : -1.0f;
    }
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        const int* q = faces[f];
        triangles[2 * f].m_VertexIndices[0] = q[0];
        triangles[2 * f].m_VertexIndices[1] = q[1];
        triangles[2 * f].m_VertexIndices[2] = q[2];
        triangles[2 * f + 1].m_VertexIndices[0] = q[0];
        triangles[2 * f + 1].m_VertexIndices[1] = q[2];
        triangles[2 * f + 1].m_VertexIndices[2] = q[3];
    }
    box->m_NumVertices = 8;
    box->m_pVertices = vertices;
    box->m_NumTriangles = 12;
    box->m_pTriangles = triangles;
}

TEST_F(WorldFixture, TheRayFindsTheActorUnderItAndMeetsTheGround) {
    CModel box;
    MakeBox(&box);
    CActor& actor = g_world.m_actors[3];
    actor.m_bInUse = 1;
    SetActorPosition(&actor, 16.0f, 0.0f, 24.0f);
    UpdateActorTile(&actor);
    // Straight down onto the actor from above.
    Vec3 hit = RayTestWorldModels(&g_city, &box, Vec3{16.0f, 50.0f, 24.0f}, Vec3{0.0f, -1.0f, 0.0f});
    EXPECT_EQ(HoveredActor, 3);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.x, 16.0f, 1e-3f);
    // A slanted ray far from it meets the ground plane and hovers nobody.
    hit = RayTestWorldModels(&g_city, &box, Vec3{-100.0f, 10.0f, 0.0f}, Vec3{0.0f, -1.0f, 1.0f});
    EXPECT_EQ(HoveredActor, -1);
    EXPECT_NEAR(hit.z, 10.0f, 1e-3f);
    // A dead actor is not hovered.
    actor.m_iState = ACTOR_STATE_DEAD;
    RayTestWorldModels(&g_city, &box, Vec3{16.0f, 50.0f, 24.0f}, Vec3{0.0f, -1.0f, 0.0f});
    EXPECT_EQ(HoveredActor, -1);
    box.m_pVertices = nullptr;
    box.m_pTriangles = nullptr;
    box.m_NumVertices = box.m_NumTriangles = 0;
}

// A building cell under a downward ray: a flat roof at height 10 is picked and the
// ray ends on its plane; a slanted face that rises behind the ray's start does not
// count, so the ray goes on to the roof or, without it, to the ground.
TEST_F(WorldFixture, TheRayMeetsARoofAheadOfItButNotAFaceAroundItsStart) {
    CitySize = 64;
    CollisionVertex vertices[6] = {
        {-4, 10, -4, 0}, {4, 10, -4, 0}, {0, 10, 4, 0},  // the roof
        {-4, 60, -4, 0}, {4, 0, -4, 0},  {0, 0, 4, 0},   // rises past the ray's start at 50
    };
    CollisionTriangle triangles[2] = {{{0, 1, 2}, {}}, {{3, 4, 5}, {}}};
    const uint8_t row = 121;
    const TileType saved = TileTypes[row];
    TileType& type = TileTypes[row];
    type.category = TILE_BUILDING;
    for (CollisionVertex*& turn : type.collisionVertices) turn = vertices;
    type.collisionTriangles = triangles;
    type.collisionVertexCount = 6;
    MapTile* tile = GetTile(&g_city, CitySize / 2, CitySize / 2);  // centred on the world's origin
    tile->type = row;
    tile->rotation = 0.0f;
    const Vec3 start{0.5f, 50.0f, 0.5f}, down{0.0f, -1.0f, 0.0f};

    struct Case {
        int32_t triangles;
        float height;  // where the ray ends
    } cases[] = {{1, 10.0f}, {2, 10.0f}};
    for (const Case& c : cases) {
        type.collisionTriangleCount = c.triangles;
        Vec3 hit = RayTestWorldModels(&g_city, nullptr, start, down);
        EXPECT_NEAR(hit.y, c.height, 1e-3f) << c.triangles << " triangles";
        EXPECT_NEAR(hit.x, 0.5f, 1e-3f);
    }
    // The slanted face alone: it is hit, but rises behind the start, so the ground.
    triangles[0] = triangles[1];
    type.collisionTriangleCount = 1;
    EXPECT_NEAR(RayTestWorldModels(&g_city, nullptr, start, down).y, 0.0f, 1e-3f);
    // Started above everything, the same face counts.
    EXPECT_GT(RayTestWorldModels(&g_city, nullptr, Vec3{0.5f, 80.0f, 0.5f}, down).y, 1.0f);
    TileTypes[row] = saved;
}

// Each row puts one node on cell (10, 20) of a 64-cell city, whose centre lies
// at world (-176, -96), and checks the lane the pass gives it.
TEST_F(WorldFixture, RoadNodesTakeTheLaneOfTheirCell) {
    struct Case {
        uint8_t type, category;
        float rotation, x, z;
        uint8_t axis, direction;
    } cases[] = {
        {1, TILE_ROAD, 0, -176, -97, 0, 0},  // along z, on or before the centre
        {1, TILE_ROAD, 180, -176, -96, 0, 0},
        {1, TILE_ROAD, 0, -176, -95, 0, 2},   // past the centre
        {1, TILE_ROAD, 90, -176, -96, 1, 1},  // along x, on or past the centre
        {1, TILE_ROAD, 270, -177, -96, 1, 3},
        {1, TILE_ROAD, 45, -175, -96, 1, 1},  // only 0 and 180 count as straight
        {55, TILE_ROAD, 0, -175, -96, 1, 1},  // bridges run across their rotation
        {63, TILE_ROAD, 180, -177, -96, 1, 3},
        {66, TILE_ROAD, 90, -176, -95, 0, 2},
        {57, TILE_INTERSECTION, 0, -175, -95, 2, 9},  // the direction stays as it was
        {2, TILE_BUILDING, 90, -177, -96, 1, 3},
    };
    CitySize = 64;
    uint8_t savedCategories[TILE_TYPE_ROWS];
    for (int t = 0; t < TILE_TYPE_ROWS; ++t) savedCategories[t] = TileTypes[t].category;
    TrafficNode* nodes = new TrafficNode[2]{};
    g_city.trafficNodes = {2, nodes};
    for (const Case& c : cases) {
        TileTypes[c.type].category = c.category;
        MapTile* tile = GetTile(&g_city, 10, 20);
        tile->type = c.type;
        tile->rotation = c.rotation;
        nodes[0] = {};
        nodes[0].position[0] = c.x;
        nodes[0].position[2] = c.z;
        nodes[0].tileX = 10;
        nodes[0].tileY = 20;
        nodes[0].laneDirection = 9;
        nodes[1] = {};
        nodes[1].tileX = 200;  // outside the grid: left alone
        nodes[1].laneAxis = 7;
        AssignRoadNodeLanes(&g_city);
        EXPECT_EQ(nodes[0].laneAxis, c.axis) << int(c.type) << " " << c.rotation << " " << c.x << " " << c.z;
        EXPECT_EQ(nodes[0].laneDirection, c.direction) << int(c.type) << " " << c.rotation << " " << c.x << " " << c.z;
        EXPECT_EQ(nodes[1].laneAxis, 7);
    }
    for (int t = 0; t < TILE_TYPE_ROWS; ++t) TileTypes[t].category = savedCategories[t];
    *GetTile(&g_city, 10, 20) = MapTile{};
    delete[] nodes;
    g_city.trafficNodes = {};
}

}  // namespace
