// Gang vehicles at world level on a small city: the "define_vehicle" line and
// its refusals, spawning, driving along the roads, damage and destruction, and
// gangsters entering and leaving seats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "net/protocol_streams.h"
#include "net/server.h"
#include "net/server_game_controls.h"
#include "vehicle_fixture.h"
#include "world/actor.h"
#include "world/actor_tick.h"
#include "world/explosion.h"
#include "world/grid_paths.h"
#include "world/path_city.h"
#include "world/server_vehicles.h"
#include "world/vehicle_controls.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_seats.h"

namespace {

using Vehicles = VehicleCity;

TEST_F(Vehicles, ADefinitionLineFillsItsRowInTheLinesOrder) {
    ASSERT_EQ(
        DefineVehicle(nullptr, "define_vehicle 3 Sedan (4.5 1.4 2.0) a b c 1 2 0.1 0.2 0.3 0.4 5000 1 2 3 4 5 6 7"), 1);
    const VehicleType& row = g_vehicleTypes[3];
    EXPECT_EQ(row.m_bDefined, 1);
    EXPECT_STREQ(row.m_szName, "Sedan");
    EXPECT_FLOAT_EQ(row.m_vSize[0], 4.5f);
    EXPECT_FLOAT_EQ(row.m_vSize[1], 1.4f);
    EXPECT_FLOAT_EQ(row.m_vSize[2], 2.0f);
    EXPECT_STREQ(row.m_szLineText3, "c");
    EXPECT_EQ(row.m_iLineValue0, 1);
    EXPECT_EQ(row.m_iLineValue1, 2);
    const float handling[4] = {0.4f, 0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(row.m_fHandling[i], handling[i]) << i;
    EXPECT_FLOAT_EQ(row.m_fEngineValue, 5000.0f);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(row.m_fParams[i], float(i + 1));
    EXPECT_EQ(row.m_iLineValue2, 7);

    // A line that stops after the size fills the name and size only.
    ASSERT_EQ(DefineVehicle(nullptr, "define_vehicle 5 Taxi (5 1.5 2.1)"), 1);
    EXPECT_EQ(g_vehicleTypes[5].m_bDefined, 1);
    EXPECT_FLOAT_EQ(g_vehicleTypes[5].m_vSize[1], 1.5f);
    EXPECT_FLOAT_EQ(g_vehicleTypes[5].m_fEngineValue, 0.0f);
}

TEST_F(Vehicles, BadDefinitionLinesAreRefusedAndChangeNothing) {
    const std::string longName(128, 'x');
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {"define_vehicle 64 Sedan (4 1 2)", "row past the table"},
        {"define_vehicle -1 Sedan (4 1 2)", "negative row"},
        {"define_vehicle x Sedan (4 1 2)", "row not a number"},
        {"define_vehicle 7", "no name"},
        {"define_vehicle 7 " + longName + " (4 1 2)", "name of 128 characters"},
        {"define_vehicle 7 ../../etc/passwd (4 1 2)", "a path for a name"},
        {"define_vehicle 7 Sedan (nan 1 2)", "a size that is not finite"},
        {"define_vehicle 7 Sedan (4 1 2) a b c 1 2 0.1 0.2 0.3 inf", "a handling value that is not finite"},
    };
    for (const auto& c : cases) {
        g_vehicleTypes[7] = VehicleType{};
        EXPECT_EQ(DefineVehicle(&g_engine.m_console, c.line.c_str()), 0) << c.why;
        EXPECT_EQ(g_vehicleTypes[7].m_bDefined, 0) << c.why;
        EXPECT_TRUE(ConsoleHas("Refused 'define_vehicle'")) << c.why;
    }
    EXPECT_EQ(VehicleTypeAt(64), nullptr);
    EXPECT_EQ(VehicleTypeAt(-1), nullptr);
}

TEST_F(Vehicles, ASpawnedVehicleStartsAsTheTypeGivesAndOutOfRangeTypesLeaveTheSlotEmpty) {
    CVehicle* v = Spawn(2, 0, 1, ROAD_ROW);
    ASSERT_EQ(v->m_bInUse, 1);
    EXPECT_EQ(v->m_iIndex, 2);
    EXPECT_FLOAT_EQ(v->m_fHealth, 100.0f);
    EXPECT_FLOAT_EQ(v->m_fCruise, 100.0f);
    EXPECT_EQ(v->m_iDriverState, 1);
    EXPECT_EQ(v->m_iEngineLevel, -3000);
    EXPECT_EQ(v->m_iPathState, -1);
    EXPECT_EQ(v->m_iLane, -1);
    EXPECT_DOUBLE_EQ(v->m_fWaitStart, -20000.0);
    EXPECT_FLOAT_EQ(v->m_fEngineValue, 5300.0f);
    EXPECT_EQ(v->m_iTileX, 1);
    EXPECT_EQ(v->m_iTileY, ROAD_ROW);
    for (int32_t type : {-1, 64, 1000}) {
        SpawnVehicle(&g_world.m_vehicles[3], type, 3, 0, 0, 0);
        EXPECT_EQ(g_world.m_vehicles[3].m_bInUse, 0) << type;
    }
    EXPECT_EQ(VehicleAt(WORLD_VEHICLE_COUNT), nullptr);
    EXPECT_EQ(VehicleAt(-1), nullptr);
}

TEST_F(Vehicles, HeadingToAPointIsMeasuredAsTheVehicleMoves) {
    CVehicle* v = Spawn(0, 0, 8, ROAD_ROW);
    const float x = v->m_vPosition[0], z = v->m_vPosition[2];
    EXPECT_NEAR(VehicleHeadingToPoint(v, x, z + 10), 0.0f, 1e-3f);
    EXPECT_NEAR(VehicleHeadingToPoint(v, x + 10, z), 90.0f, 1e-3f);
    EXPECT_NEAR(VehicleHeadingToPoint(v, x - 10, z), -90.0f, 1e-3f);
    v->m_vRotation[1] = 350.0f;
    EXPECT_NEAR(VehicleHeadingToPoint(v, x + 10, z + 10), 55.0f, 1e-3f);  // never the long way round
}

TEST_F(Vehicles, AVehiclePathFollowsTheRoadAndTheVehicleDrivesItToTheGoal) {
    CVehicle* v = Spawn(0, 0, 0, ROAD_ROW);
    const float goalX = TileCentre(ROAD_COLUMN), goalZ = TileCentre(14);
    ASSERT_EQ(SetVehicleWaypoint(v, goalX, 1.0f, goalZ), 1);
    ASSERT_NE(v->m_pPath, nullptr);
    const GridPath& path = *v->m_pPath;
    // The straight line crosses buildings; the path keeps to the road and the crossing.
    for (int i = 0; i <= path.pointCount; ++i) {
        EXPECT_TRUE(OnRoad(path.worldPoints[i].x, path.worldPoints[i].z)) << "point " << i;
    }
    bool arrived = false;
    for (int frame = 0; frame < 600 && !arrived; ++frame) {
        Advance(33.3);
        UpdateVehicle(v, 1);
        arrived = v->m_iPathState == -1;
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(std::hypot(v->m_vPosition[0] - goalX, v->m_vPosition[2] - goalZ), VEHICLE_WAYPOINT_REACH);
    EXPECT_EQ(v->m_iTileX, ROAD_COLUMN);
}

TEST_F(Vehicles, WithoutARoadThePathCrossesOpenGroundAndAnUnreachablePointLeavesNoPath) {
    CVehicle* v = Spawn(0, 0, 0, ROAD_ROW);
    // A goal among the buildings: no road leads there, the open table does.
    EXPECT_EQ(SetVehicleWaypoint(v, TileCentre(12), 1.0f, TileCentre(2)), 1);
    // Walled in: no path at all.
    for (int i = 0; i < WALKABILITY_SIZE; ++i) g_city.walkability.cells[TileToPathCell(12) * 512 + i] = 1;
    EXPECT_EQ(SetVehicleWaypoint(v, TileCentre(12), 1.0f, TileCentre(2)), 0);
    EXPECT_EQ(v->m_iPathState, -1);
    EXPECT_EQ(v->m_pPath, nullptr);
}

TEST_F(Vehicles, DamageSmokesBurnsAndDestroysOnceOnTheHostAndOnAClient) {
    CVehicle* host = Spawn(0, 0, 2, ROAD_ROW);
    DamageVehicle(host, 80.0f);
    UpdateVehicle(host, 1);
    EXPECT_EQ(host->m_bInUse, 1);
    EXPECT_EQ(host->m_bDestroyed, 0);
    DamageVehicle(host, std::nanf(""));  // ignored
    EXPECT_FLOAT_EQ(host->m_fHealth, 20.0f);
    DamageVehicle(host, 20.0f);
    UpdateVehicle(host, 1);
    EXPECT_EQ(host->m_bDestroyed, 1);
    EXPECT_EQ(host->m_bInUse, 1);  // the wreck stays a second, so the players' messages carry it
    Advance(990);
    UpdateVehicle(host, 1);
    EXPECT_EQ(host->m_bInUse, 1);
    Advance(20);
    UpdateVehicle(host, 1);
    EXPECT_EQ(host->m_bInUse, 0);  // then the host takes it out of the pool

    CVehicle* mirrored = Spawn(1, 0, 6, ROAD_ROW);
    DamageVehicle(mirrored, 100.0f);
    UpdateVehicle(mirrored, 0);
    EXPECT_EQ(mirrored->m_bDestroyed, 1);
    EXPECT_EQ(mirrored->m_bInUse, 1);  // a client waits for the server's word
    const double first = mirrored->m_fDestroyTime;
    Advance(500);
    UpdateVehicle(mirrored, 0);
    EXPECT_DOUBLE_EQ(mirrored->m_fDestroyTime, first);  // no second explosion
}

TEST_F(Vehicles, ABlastDamagesTheVehiclesWithinItsReachByTheirDistance) {
    CVehicle* near = Spawn(0, 0, 2, ROAD_ROW);
    CVehicle* edge = Spawn(1, 0, 3, ROAD_ROW);  // 10 units from the blast: out of a radius-1 blast (8)
    CVehicle* wreck = Spawn(2, 0, 2, ROAD_ROW);
    wreck->m_bDestroyed = 1;
    const float at[3] = {near->m_vPosition[0] - 2.0f, near->m_vPosition[1], near->m_vPosition[2]};
    Explosion(&g_world, at[0], at[1], at[2], -1, 1.0f, 0, -1);
    EXPECT_FLOAT_EQ(near->m_fHealth, VEHICLE_FULL_HEALTH - 0.75f * VEHICLE_BLAST_DAMAGE);
    EXPECT_FLOAT_EQ(edge->m_fHealth, VEHICLE_FULL_HEALTH);
    EXPECT_FLOAT_EQ(wreck->m_fHealth, VEHICLE_FULL_HEALTH);
    // The vehicles' own explosions do no damage: no chain of wrecks.
    Explosion(&g_world, at[0], at[1], at[2], -1, 1.5f, 1, -1);
    EXPECT_FLOAT_EQ(near->m_fHealth, VEHICLE_FULL_HEALTH - 0.75f * VEHICLE_BLAST_DAMAGE);
    // Four such blasts destroy it.
    for (int i = 0; i < 3; ++i) Explosion(&g_world, at[0], at[1], at[2], -1, 1.0f, 0, -1);
    UpdateVehicle(near, 1);
    EXPECT_EQ(near->m_bDestroyed, 1);
}

TEST_F(Vehicles, SeatsAreTakenInOrderAndOnlyBelowTheTypesSeatCount) {
    CVehicle* car = Spawn(0, 1, 2, ROAD_ROW);  // two seats
    EXPECT_EQ(IsVehicleSeatFree(car, 2), 0);
    EXPECT_EQ(IsVehicleSeatFree(car, -1), 0);
    EXPECT_EQ(IsVehicleSeatFree(nullptr, 0), 0);
    CActor* a = Gangster(0, 0, car->m_vPosition[0] + 1.0f, car->m_vPosition[2]);
    CActor* b = Gangster(1, 0, car->m_vPosition[0] - 1.0f, car->m_vPosition[2]);
    CActor* c = Gangster(2, 0, car->m_vPosition[0], car->m_vPosition[2] + 1.0f);
    EXPECT_EQ(EnterVehicle(a), 0);
    EXPECT_EQ(a->m_iSeat, 0);
    EXPECT_EQ(a->m_iActivity, ACTIVITY_SEATED);
    EXPECT_EQ(car->m_bDriven, 1);
    EXPECT_FLOAT_EQ(car->m_fCruise, 0.0f);
    EXPECT_EQ(EnterVehicle(b), 0);
    EXPECT_EQ(b->m_iSeat, 1);
    EXPECT_EQ(EnterVehicle(c), -1);  // full
    EXPECT_EQ(c->m_pChildVehicle, nullptr);
}

// A player steers gangster 0 (slot 0's controls): the use key enters the car in
// reach; steered, the car stays where it is. Let go, the gangster at the wheel
// drives it to its move order's goal; steered again, the use key leaves it.
TEST_F(Vehicles, APlayersUseKeyEntersALeftDriverDrivesToItsOrderAndTheKeyLeaves) {
    CVehicle* car = Spawn(0, 1, 2, ROAD_ROW);
    CActor* a = Gangster(0, 0, car->m_vPosition[0] + 1.0f, car->m_vPosition[2]);
    ResetSlotControls();
    g_server.m_record.slotUsed[0] = 1;
    g_server.m_controlledActor[0] = 0;
    auto use = [](bool down) {
        g_slotControls[0].keys[CONTROL_USE_KEY] = down ? CONTROL_BUTTON_DOWN : 0;
        ServerUpdateControls();
    };
    Advance(1100.0);  // the use runs at most once a second
    use(true);
    ASSERT_EQ(a->m_pChildVehicle, car);
    EXPECT_EQ(a->m_iSeat, 0);
    Advance(1500.0);
    use(true);  // held: no second use
    EXPECT_EQ(a->m_pChildVehicle, car);
    ServerMarkPlayerDrivers();
    EXPECT_EQ(car->m_bPlayerDriven, 1);
    // Another gangster in reach is not seated at the wheel of a player's car.
    CActor* b = Gangster(1, 0, car->m_vPosition[0] - 1.0f, car->m_vPosition[2]);
    EXPECT_EQ(EnterVehicle(b), -1);
    const float startX = car->m_vPosition[0];
    for (int frame = 0; frame < 10; ++frame) {
        Advance(33.3);
        ServerDriveVehicles();
    }
    EXPECT_FLOAT_EQ(car->m_vPosition[0], startX);

    // Let go, and ordered along the road: the car takes it there.
    g_server.m_controlledActor[0] = -1;
    a->m_iOrder = ORDER_MOVE;
    a->m_vOrderTarget[0] = TileCentre(12);
    a->m_vOrderTarget[2] = TileCentre(ROAD_ROW);
    ServerMarkPlayerDrivers();
    EXPECT_EQ(car->m_bPlayerDriven, 0);
    for (int frame = 0; frame < 200; ++frame) {
        Advance(33.3);
        ServerDriveVehicles();
    }
    EXPECT_LT(std::fabs(car->m_vPosition[0] - TileCentre(12)), VEHICLE_WAYPOINT_REACH + 1.0f);
    EXPECT_NEAR(a->m_vPosition[0], car->m_vPosition[0], 2.0f);  // the gangster rides along

    // Steered again: a press of the use key leaves the car.
    g_server.m_controlledActor[0] = 0;
    use(false);
    use(true);
    EXPECT_EQ(a->m_pChildVehicle, nullptr);
    EXPECT_EQ(car->m_bDriven, 0);
    g_server.m_record.slotUsed[0] = 0;
    g_server.m_controlledActor[0] = -1;
    ResetSlotControls();
}

TEST_F(Vehicles, EnteringTakesTheFirstVehicleInReachInPoolOrderNotTheNearest) {
    CVehicle* far = Spawn(0, 0, 2, ROAD_ROW);
    CVehicle* near = Spawn(1, 0, 2, ROAD_ROW);
    far->m_vPosition[0] += 1.2f;
    near->m_vPosition[0] += 1.0f;
    CActor* a = Gangster(0, 0, TileCentre(2), TileCentre(ROAD_ROW));
    EXPECT_EQ(EnterVehicle(a), 0);
    EXPECT_EQ(a->m_pChildVehicle, far);
    CActor* out = Gangster(1, 0, TileCentre(10), TileCentre(ROAD_ROW));
    EXPECT_EQ(EnterVehicle(out), -1);  // nothing within 1.33
}

TEST_F(Vehicles, ADriverLeavesToTheSideAndTheVehicleDrivesOnToItsGoal) {
    CVehicle* car = Spawn(0, 0, 1, ROAD_ROW);
    ASSERT_EQ(SetVehicleWaypoint(car, TileCentre(12), 1.0f, TileCentre(ROAD_ROW)), 1);
    CActor* a = Gangster(0, 0, car->m_vPosition[0], car->m_vPosition[2]);
    ASSERT_EQ(EnterVehicle(a), 0);
    for (int frame = 0; frame < 5; ++frame) {
        Advance(33.3);
        UpdateVehicle(car, 1);
        PlaceSeatedActors();
    }
    const Vec3 seat = GetVehicleSeatPosition(a);
    EXPECT_FLOAT_EQ(a->m_vPosition[0], seat.x);
    EXPECT_FLOAT_EQ(a->m_vPosition[2], seat.z);
    car->m_vRotation[1] = 0.0f;
    UpdateVehicleMatrix(car);
    ExitVehicle(a);
    EXPECT_EQ(a->m_pChildVehicle, nullptr);
    EXPECT_EQ(a->m_iSeat, SEAT_NONE);
    EXPECT_NEAR(a->m_vPosition[0], car->m_vPosition[0] + VEHICLE_EXIT_SIDE, 1e-4f);  // heading 0: +x is its side
    EXPECT_NEAR(a->m_vPosition[2], car->m_vPosition[2], 1e-4f);
    EXPECT_EQ(car->m_bDriven, 0);
    EXPECT_FLOAT_EQ(car->m_fCruise, 100.0f);
    EXPECT_EQ(car->m_iPathState, 0);  // sent back to its own goal
    ExitVehicle(a);                   // not seated: nothing
    EXPECT_EQ(a->m_pChildVehicle, nullptr);
}

TEST_F(Vehicles, SeatHeightDependsOnTheTypeAndAMissingVehicleWarns) {
    SetType(7, 4, 1.4f);
    CVehicle* plain = Spawn(0, 0, 2, ROAD_ROW);
    CVehicle* van = Spawn(1, 7, 2, ROAD_ROW);
    CActor* a = Gangster(0, 0, 0, 0);
    CActor* b = Gangster(1, 0, 0, 0);
    a->m_pChildVehicle = plain;
    a->m_iSeat = 0;
    b->m_pChildVehicle = van;
    b->m_iSeat = 0;
    EXPECT_NEAR(GetVehicleSeatPosition(b).y, GetVehicleSeatPosition(a).y - 0.2f, 1e-4f);
    CActor* none = Gangster(2, 0, 0, 0);
    const Vec3 p = GetVehicleSeatPosition(none);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_TRUE(ConsoleHas("NULL m_pChildVehicle"));
}

TEST_F(Vehicles, TheServerSpawnsOnRoadsAroundAGangsterDrivesThemAndRemovesThemWhenTheCellsGoQuiet) {
    CActor* a = Gangster(0, 0, TileCentre(ROAD_COLUMN), TileCentre(ROAD_ROW));
    int32_t active = 0, inUse = 0;
    ServerSpawnVehicles(&g_city, &active, &inUse);
    EXPECT_EQ(active, 7 * 7);  // three cells each way around the gangster's
    int32_t spawned = -1;
    for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) {
        if (g_world.m_vehicles[v].m_bInUse) spawned = v;
    }
    ASSERT_GE(spawned, 0) << "seed 7 draws a spawn on one of the road cells that turned active";
    CVehicle& vehicle = g_world.m_vehicles[spawned];
    EXPECT_TRUE(OnRoad(vehicle.m_vPosition[0], vehicle.m_vPosition[2]));
    EXPECT_LT(vehicle.m_iType, SERVER_VEHICLE_TYPE_LIMIT);
    // Cells already active spawn nothing more.
    ServerSpawnVehicles(&g_city, &active, &inUse);
    int32_t count = 0;
    for (const CVehicle& v : g_world.m_vehicles) count += v.m_bInUse;
    EXPECT_EQ(count, inUse);
    // Driven: sent towards a traffic node 24 to 120 units away, and on its way.
    const float startX = vehicle.m_vPosition[0], startZ = vehicle.m_vPosition[2];
    Advance(33.3);
    ServerDriveVehicles();
    ASSERT_NE(vehicle.m_pPath, nullptr);
    const Vec3 goal{vehicle.m_vPathGoal[0], vehicle.m_vPathGoal[1], vehicle.m_vPathGoal[2]};
    EXPECT_TRUE(OnRoad(goal.x, goal.z));
    for (int frame = 0; frame < 40; ++frame) {
        Advance(33.3);
        ServerDriveVehicles();
    }
    EXPECT_GT(std::hypot(vehicle.m_vPosition[0] - startX, vehicle.m_vPosition[2] - startZ), 5.0f);
    // The gangster walks off to the far corner: the vehicle's cells go quiet.
    a->m_vPosition[0] = TileCentre(15);
    a->m_vPosition[2] = TileCentre(0);
    ServerSpawnVehicles(&g_city, &active, &inUse);
    EXPECT_EQ(vehicle.m_bInUse, 0);
}

// The steered gangster's keys on foot: W goes into the player's screen (the
// view's forward), S back, A and D to the sides, shift runs; letting go stops
// him; a blocked cell is not entered.
TEST_F(Vehicles, TheMovementKeysWalkTheGangsterRelativeToThePlayersView) {
    const struct {
        float view;
        ActorControls keys;
        float dx, dz;  // the direction expected
        const char* what;
    } cases[] = {
        {0.0f, {1, 0, 0, 0, 0, 0, 0.0f}, 0.0f, 1.0f, "W with view 0"},
        {0.0f, {0, 1, 0, 0, 0, 0, 0.0f}, 0.0f, -1.0f, "S with view 0"},
        {0.0f, {0, 0, 0, 1, 0, 0, 0.0f}, 1.0f, 0.0f, "D with view 0"},
        {0.0f, {0, 0, 1, 0, 0, 0, 0.0f}, -1.0f, 0.0f, "A with view 0"},
        {90.0f, {1, 0, 0, 0, 0, 0, 0.0f}, -1.0f, 0.0f, "W with view 90"},
        {90.0f, {1, 0, 0, 1, 1, 0, 0.0f}, -0.7071f, 0.7071f, "W and D running with view 90"},
    };
    for (const auto& c : cases) {
        CActor* a = Gangster(0, 0, TileCentre(2), TileCentre(ROAD_ROW));
        ActorControls keys = c.keys;
        keys.viewDegrees = c.view;
        Advance(33.3);
        EXPECT_EQ(ProcessVehicleWeaponControls(a, keys), 1) << c.what;
        const float dx = a->m_vPosition[0] - TileCentre(2), dz = a->m_vPosition[2] - TileCentre(ROAD_ROW);
        const float step = std::hypot(dx, dz);
        EXPECT_NEAR(dx / step, c.dx, 1e-3f) << c.what;
        EXPECT_NEAR(dz / step, c.dz, 1e-3f) << c.what;
        EXPECT_EQ(a->m_iState, keys.run ? ACTOR_STATE_RUNNING : ACTOR_STATE_WALKING) << c.what;
        // The fire direction is the way he faces: W's.
        if (c.keys.back || c.keys.left || c.keys.right) continue;
        ExecuteActorOrder(a, 1, 1, nullptr);
        EXPECT_GT(a->m_vAimDir[0] * c.dx + a->m_vAimDir[2] * c.dz, 0.95f) << c.what;
    }
    CActor* a = Gangster(0, 0, TileCentre(2), TileCentre(ROAD_ROW));
    ActorControls run{1, 0, 0, 0, 1, 0, 0.0f};
    ProcessVehicleWeaponControls(a, run);
    const float runStep = a->m_vPosition[2] - TileCentre(ROAD_ROW);
    ActorControls walk{1, 0, 0, 0, 0, 0, 0.0f};
    ProcessVehicleWeaponControls(a, walk);
    EXPECT_GT(runStep, 4.0f * (a->m_vPosition[2] - TileCentre(ROAD_ROW) - runStep));
    EXPECT_EQ(ProcessVehicleWeaponControls(a, ActorControls{}), 0);
    EXPECT_EQ(a->m_iState, ACTOR_STATE_IDLE);
    EXPECT_FLOAT_EQ(a->m_fSpeed, 0.0f);
    // Off the city's edge, or onto a blocked cell, he stays where he is.
    CActor* edge = Gangster(1, 0, TileCentre(0) - 3.9f, TileCentre(ROAD_ROW));
    ActorControls left{0, 0, 1, 0, 1, 0, 0.0f};
    for (int i = 0; i < 10; ++i) ProcessVehicleWeaponControls(edge, left);
    EXPECT_GE(edge->m_vPosition[0], TileCentre(0) - 4.0f);
    WalkabilityTable blocked{};
    blocked.cells[TileToPathCell(2) * WALKABILITY_SIZE + TileToPathCell(ROAD_ROW + 1)] = BLOCKED;
    WalkabilityTable* before = CityWalkability;
    CityWalkability = &blocked;
    CActor* wall = Gangster(2, 0, TileCentre(2), TileCentre(ROAD_ROW) + 3.5f);
    for (int i = 0; i < 10; ++i) ProcessVehicleWeaponControls(wall, run);
    CityWalkability = before;
    EXPECT_LT(wall->m_vPosition[2], TileCentre(ROAD_ROW) + 4.0f);
}

// At the wheel the keys drive: W speeds the car up along its heading to the
// traffic's speed, D turns it, S brakes it to a stop and backs it up; on any
// other seat they move nothing; a wreck is not driven.
TEST_F(Vehicles, TheDriversKeysDriveTheCarAndOtherSeatsDoNot) {
    CVehicle* car = Spawn(0, 0, 1, ROAD_ROW);
    car->m_vRotation[1] = 90.0f;  // along +x, down the road
    CActor* driver = Gangster(0, 0, car->m_vPosition[0], car->m_vPosition[2]);
    CActor* passenger = Gangster(1, 0, car->m_vPosition[0], car->m_vPosition[2]);
    ASSERT_EQ(EnterVehicle(driver), 0);
    ASSERT_EQ(EnterVehicle(passenger), 0);
    ASSERT_EQ(passenger->m_iSeat, 1);
    const float startX = car->m_vPosition[0], startZ = car->m_vPosition[2];
    const ActorControls w{1, 0, 0, 0, 0, 0, 0.0f};
    EXPECT_EQ(ProcessVehicleWeaponControls(passenger, w), 0);
    EXPECT_FLOAT_EQ(car->m_vPosition[0], startX);
    for (int frame = 0; frame < 60; ++frame) ProcessVehicleWeaponControls(driver, w);
    EXPECT_FLOAT_EQ(car->m_fSpeed, DRIVE_TOP_SPEED);
    EXPECT_GT(car->m_vPosition[0] - startX, 20.0f);
    EXPECT_NEAR(car->m_vPosition[2], startZ, 1e-3f);
    EXPECT_EQ(car->m_bAccelerating, 1);
    const ActorControls d{1, 0, 0, 1, 0, 0, 0.0f};
    ProcessVehicleWeaponControls(driver, d);
    EXPECT_NEAR(car->m_vRotation[1], 90.0f + DRIVE_TURN_DEGREES, 1e-3f);
    const ActorControls s{0, 1, 0, 0, 0, 0, 0.0f};
    int braking = 0;
    while (car->m_fSpeed > 0.0f && braking < 100) {
        ProcessVehicleWeaponControls(driver, s);
        ++braking;
    }
    EXPECT_LE(braking, 16);  // 0.18 at 0.012 a frame
    EXPECT_EQ(car->m_fSpeed, 0.0f);
    for (int frame = 0; frame < 30; ++frame) ProcessVehicleWeaponControls(driver, s);
    EXPECT_FLOAT_EQ(car->m_fSpeed, DRIVE_REVERSE_SPEED);
    for (int frame = 0; frame < 30; ++frame) ProcessVehicleWeaponControls(driver, ActorControls{});
    EXPECT_FLOAT_EQ(car->m_fSpeed, 0.0f);
    car->m_bDestroyed = 1;
    const float wreckX = car->m_vPosition[0];
    EXPECT_EQ(ProcessVehicleWeaponControls(driver, w), 0);
    EXPECT_FLOAT_EQ(car->m_vPosition[0], wreckX);
}

}  // namespace
