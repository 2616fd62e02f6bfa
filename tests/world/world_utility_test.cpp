// The city and pool utilities: list counts cleared with storage kept, the
// walkability reset inside its table, the nearest-first comparators and the
// ray test against the actors' boxes and the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

TEST_F(WorldFixture, TheVisibilityResetWritesOnlyInsideTheWalkabilityTable) {
    std::memset(g_city.visibilityMap, 7, sizeof(g_city.visibilityMap));
    for (int32_t size : {1, 3, CITY_MAX_SIZE, CITY_MAX_SIZE + 100}) {
        std::memset(g_city.walkability.cells, 0, sizeof(g_city.walkability.cells));
        CitySize = size;
        ResetVisibility(&g_city);
        int32_t n = std::min(size, CITY_MAX_SIZE);
        EXPECT_EQ(g_city.walkability.cells[n * n - 1], BLOCKED) << size;
        if (n < CITY_MAX_SIZE) EXPECT_EQ(g_city.walkability.cells[n * n], WALKABLE) << size;
        EXPECT_EQ(g_city.visibilityMap[CITY_MAX_CELLS - 1], 7) << size;
    }
}

TEST(WorldUtility, UnitsSortNearestFirst) {
    const float distances[WORLD_ACTOR_COUNT] = {30.0f, 9999.0f, 5.0f, 30.0f, 12.0f};
    for (int i = 0; i < WORLD_ACTOR_COUNT; ++i) {
        g_world.m_actors[i].m_fCameraDistance = distances[i];
        g_world.m_vehicles[i].m_fCameraDistance = distances[WORLD_ACTOR_COUNT - 1 - i];
    }
    int32_t actors[WORLD_ACTOR_COUNT] = {0, 1, 2, 3, 4};
    int32_t vehicles[WORLD_VEHICLE_COUNT] = {0, 1, 2, 3, 4};
    std::qsort(actors, WORLD_ACTOR_COUNT, sizeof(int32_t), CompareActorDistance);
    std::qsort(vehicles, WORLD_VEHICLE_COUNT, sizeof(int32_t), CompareVehicleDistance);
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

}  // namespace
