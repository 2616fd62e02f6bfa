// Traffic around the camera: road cells turning active near the view may get a
// vehicle on a free road node, vehicles leave with their cell, busy cells stay
// active anywhere, and nothing runs while a menu holds the world.
#include <gtest/gtest.h>

#include <cstdlib>

#include "city/tile_types.h"
#include "world/cell_population.h"
#include "world/vehicle.h"
#include "world_fixture.h"

namespace {

class CellPopulation : public WorldFixture {
protected:
    static constexpr int32_t ROAD_X = 36, ROAD_Y = 30;  // within 8 cells of the view's cell (32, 32)
    void SetUp() override {
        WorldFixture::SetUp();
        std::srand(3);
        CitySize = 64;
        PopulateAroundView = 1;
        TileTypes[1].category = TILE_ROAD;
        TileTypes[2].category = TILE_BUILDING;
        for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
        nodes = new TrafficNode[2]{};
        for (int k = 0; k < 2; ++k) {
            nodes[k].position[0] = TileCentre(ROAD_X) + float(k * 3 - 1);
            nodes[k].position[2] = TileCentre(ROAD_Y);
        }
        g_city.trafficNodes = {2, nodes};
        MapTile* road = GetTile(&g_city, ROAD_X, ROAD_Y);
        road->type = 1;
        road->trafficNodeCount = 2;
        road->trafficNodes[0] = 0;
        road->trafficNodes[1] = 1;
        LookAtCell(32, 32);
    }
    // The camera over the centre of a cell (it keeps minus its world position).
    static void LookAtCell(int32_t x, int32_t y) {
        g_engine.m_camPos[0] = -TileCentre(x);
        g_engine.m_camPos[2] = -TileCentre(y);
    }
    static int32_t VehiclesInUse() {
        int32_t n = 0;
        for (const CVehicle& v : g_world.m_vehicles) n += v.m_bInUse;
        return n;
    }
    TrafficNode* nodes = nullptr;
};

TEST_F(CellPopulation, ARoadCellTurningActiveGetsVehiclesOnFreeNodesWhichLeaveWithIt) {
    int32_t viewX = 0, viewY = 0;
    ViewCellOfCamera(&viewX, &viewY);
    EXPECT_EQ(viewX, 32);
    EXPECT_EQ(viewY, 32);
    // A vehicle already stands beside node 0, so new vehicles take node 1 only.
    CVehicle& parked = g_world.m_vehicles[4];
    SpawnVehicle(&parked, 0, 4, nodes[0].position[0], 0.0f, nodes[0].position[2] + 1.0f);
    int32_t spawned = 0;
    for (int cycle = 0; cycle < 30; ++cycle) {
        PopulateCellsNearCamera(&g_city);
        EXPECT_EQ(GetTile(&g_city, ROAD_X, ROAD_Y)->worldBytes[TILE_BYTE_ACTIVE], 1);
        for (int32_t slot = 0; slot < 4; ++slot) {
            const CVehicle& v = g_world.m_vehicles[slot];
            if (!v.m_bInUse) continue;
            ++spawned;
            EXPECT_EQ(v.m_iIndex, slot);
            EXPECT_GE(v.m_iType, 0);
            EXPECT_LT(v.m_iType, POPULATION_VEHICLE_TYPES);
            EXPECT_EQ(v.m_vPosition[0], nodes[1].position[0]);
        }
        EXPECT_LE(VehiclesInUse(), 2);  // one at most per activation
        LookAtCell(5, 5);               // the road cell falls out of reach
        PopulateCellsNearCamera(&g_city);
        EXPECT_EQ(GetTile(&g_city, ROAD_X, ROAD_Y)->worldBytes[TILE_BYTE_ACTIVE], 0);
        EXPECT_EQ(VehiclesInUse(), 0);  // the parked one too: its cell is no longer active
        SpawnVehicle(&parked, 0, 4, nodes[0].position[0], 0.0f, nodes[0].position[2] + 1.0f);
        LookAtCell(32, 32);
    }
    EXPECT_GT(spawned, 3);  // about one activation in three
    EXPECT_LT(spawned, 27);
}

TEST_F(CellPopulation, BusyCellsStayActiveAnywhereAndOnlyNearbyBusyRoadsCountAsNear) {
    PopulateAroundView = 0;
    struct Case {
        int32_t x, y;
        uint8_t type;
        int32_t counter;
        uint8_t active, near;
    } cases[] = {
        {2, 2, 2, 16, 1, 0},      // busy far away: active, not near
        {3, 3, 2, 15, 0, 0},      // not busy enough
        {34, 33, 1, 16, 1, 1},    // busy road within 3 of the view
        {35, 29, 1, 16, 1, 1},    // exactly 3 away on both axes
        {36, 32, 1, 16, 1, 0},    // 4 away
        {31, 31, 2, 16, 1, 0},    // busy building next to the view
        {33, 32, 107, 16, 1, 1},  // the landmark row counts as a road
        {30, 30, 1, 0, 0, 0},     // without the view switch a quiet cell stays off
    };
    for (const Case& c : cases) {
        MapTile* tile = GetTile(&g_city, c.x, c.y);
        tile->type = c.type;
        tile->counter = c.counter;
    }
    PopulateCellsNearCamera(&g_city);
    for (const Case& c : cases) {
        const MapTile* tile = GetTile(&g_city, c.x, c.y);
        EXPECT_EQ(tile->worldBytes[TILE_BYTE_ACTIVE], c.active) << c.x << ", " << c.y;
        EXPECT_EQ(tile->worldBytes[TILE_BYTE_NEAR_VIEW], c.near) << c.x << ", " << c.y;
    }
}

TEST_F(CellPopulation, NothingChangesWhileAMenuHoldsTheWorldOrTheEditorRuns) {
    CVehicle& stray = g_world.m_vehicles[0];
    SpawnVehicle(&stray, 3, 0, TileCentre(2), 0.0f, TileCentre(2));  // on a cell that is not active
    for (uint8_t* hold : {&g_engine.m_gui.m_menuActive, &g_engine.m_editorMode}) {
        *hold = 1;
        PopulateCellsNearCamera(&g_city);
        EXPECT_EQ(GetTile(&g_city, ROAD_X, ROAD_Y)->worldBytes[TILE_BYTE_ACTIVE], 0);
        EXPECT_EQ(stray.m_bInUse, 1);
        *hold = 0;
    }
    PopulateCellsNearCamera(&g_city);
    EXPECT_EQ(GetTile(&g_city, ROAD_X, ROAD_Y)->worldBytes[TILE_BYTE_ACTIVE], 1);
    EXPECT_EQ(stray.m_bInUse, 0);
    // A negative type leaves the slot empty.
    SpawnVehicle(&stray, -1, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(stray.m_bInUse, 0);
}

}  // namespace
