// The online game city's traffic: a traffic node in the middle of every street
// tile between the intersections, assigned to its tile, so the server's
// activity step spawns vehicles around the gangsters and drives them between
// those nodes.
#include <cstdlib>

#include "city/tile_types.h"
#include "world/actor.h"
#include "world/game_city.h"
#include "world/server_vehicles.h"
#include "world/vehicle.h"
#include "world_fixture.h"

namespace {

using GameCityTraffic = WorldFixture;

TEST_F(GameCityTraffic, EveryStreetTileHoldsATrafficNodeAndTrafficSpawnsAroundAGangster) {
    BuildGameCity(&g_city, 0, 1234);
    int32_t streets = 0;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const MapTile& tile = *GetTile(&g_city, x, y);
            if (tile.type != GAME_TILE_ROAD) {
                EXPECT_EQ(tile.trafficNodeCount, 0) << x << " " << y;
                continue;
            }
            ++streets;
            ASSERT_EQ(tile.trafficNodeCount, 1) << x << " " << y;
            const TrafficNode& node = g_city.trafficNodes.items[tile.trafficNodes[0]];
            EXPECT_FLOAT_EQ(node.position[0], float(x - CitySize / 2) * 8.0f);
            EXPECT_FLOAT_EQ(node.position[2], float(y - CitySize / 2) * 8.0f);
        }
    }
    EXPECT_GT(streets, 0);
    EXPECT_EQ(g_city.trafficNodes.count, streets);

    // A gangster at the central crossing: the road cells around it turn active and
    // some of them (1 in 3) get a vehicle on their node.
    for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    CActor& gangster = g_world.m_actors[0];
    gangster.m_bInUse = 1;
    gangster.m_iIndex = 0;
    std::srand(3);
    int32_t active = 0, inUse = 0;
    ServerSpawnVehicles(&g_city, &active, &inUse);
    EXPECT_EQ(active, 7 * 7);
    int32_t spawned = 0;
    for (const CVehicle& v : g_world.m_vehicles) {
        if (!v.m_bInUse) continue;
        ++spawned;
        EXPECT_EQ(GetTile(&g_city, v.m_iTileX, v.m_iTileY)->type, GAME_TILE_ROAD);
        EXPECT_LE(std::abs(v.m_iTileX - CitySize / 2), SERVER_ACTOR_CELL_REACH);
    }
    EXPECT_GT(spawned, 0);
    for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
    ResetActor(&gangster);
}

}  // namespace
