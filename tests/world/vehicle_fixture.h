// A small city for the vehicles: 16 x 16 tiles of buildings crossed by one road
// along row 8 and one along column 4, meeting at a crossing (4, 8), with one
// traffic node at the centre of every road tile. Vehicle type 0 has four seats
// and type 1 two; the whole walkability table is open, so only the road search
// keeps a vehicle to the roads.
#pragma once

#include <cstring>

#include "city/city.h"
#include "city/tile_types.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_types.h"
#include "world_fixture.h"

class VehicleCity : public WorldFixture {
protected:
    static constexpr int32_t SIZE = 16, ROAD_ROW = 8, ROAD_COLUMN = 4;
    static constexpr uint8_t ROAD = 1, BUILDING = 2, CROSSING = 3;

    void SetUp() override {
        WorldFixture::SetUp();
        std::srand(7);
        g_engine.m_frameFactor = 1.0;
        CitySize = SIZE;
        TileTypes[ROAD].category = TILE_ROAD;
        TileTypes[BUILDING].category = TILE_BUILDING;
        TileTypes[BUILDING].height = 12.0f;
        TileTypes[CROSSING].category = TILE_INTERSECTION;
        for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
        for (CActor& a : g_world.m_actors) ResetActor(&a);
        nodeCount = 0;
        nodes = new TrafficNode[SIZE * 2]{};
        for (int32_t x = 0; x < SIZE; ++x) {
            for (int32_t y = 0; y < SIZE; ++y) {
                MapTile* tile = GetTile(&g_city, x, y);
                *tile = MapTile{};
                const bool road = x == ROAD_COLUMN || y == ROAD_ROW;
                tile->type = x == ROAD_COLUMN && y == ROAD_ROW ? CROSSING : road ? ROAD : BUILDING;
                if (!road) continue;
                TrafficNode& node = nodes[nodeCount];
                node.position[0] = TileCentre(x);
                node.position[2] = TileCentre(y);
                node.tileX = uint8_t(x);
                node.tileY = uint8_t(y);
                node.laneAxis = tile->type == CROSSING ? 2 : 0;
                tile->trafficNodeCount = 1;
                tile->trafficNodes[0] = nodeCount++;
            }
        }
        g_city.trafficNodes = {nodeCount, nodes};
        SetType(0, 4, 1.4f);
        SetType(1, 2, 1.5f);
    }
    void TearDown() override {
        for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
        for (CActor& a : g_world.m_actors) ResetActor(&a);
        FreeCityLists(&g_city);
        ReleaseVehicleTypes();
        WorldFixture::TearDown();
    }
    static void SetType(int32_t row, int32_t seats, float height) {
        VehicleType& type = g_vehicleTypes[row];
        type = VehicleType{};
        type.m_bDefined = 1;
        type.m_iSeatCount = seats;
        type.m_vSize[0] = 4.5f;
        type.m_vSize[1] = height;
        type.m_vSize[2] = 2.0f;
        type.m_fEngineValue = 5300.0f;
        for (int s = 0; s < seats; ++s) type.m_vSeats[s][0] = s % 2 ? 0.4f : -0.4f;
    }
    // A vehicle of `type` in slot `slot` at the centre of tile (x, y).
    static CVehicle* Spawn(int32_t slot, int32_t type, int32_t x, int32_t y) {
        CVehicle* v = &g_world.m_vehicles[slot];
        SpawnVehicle(v, type, slot, TileCentre(x), 1.0f, TileCentre(y));
        return v;
    }
    static CActor* Gangster(int32_t index, int32_t gang, float x, float z) {
        CActor* a = &g_world.m_actors[index];
        ResetActor(a);
        a->m_bInUse = 1;
        a->m_iIndex = index;
        a->m_iGang = gang;
        a->m_iHealth = 100;
        a->m_vPosition[0] = x;
        a->m_vPosition[2] = z;
        for (ActorItemSlot& s : a->m_Items) s = {-1, 0, 0};
        return a;
    }
    static bool OnRoad(float x, float z) {
        const MapTile* tile = GetTile(&g_city, WorldToTile(x), WorldToTile(z));
        return tile && tile->type != BUILDING;
    }

    TrafficNode* nodes = nullptr;
    int32_t nodeCount = 0;
};
