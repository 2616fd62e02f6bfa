// The vehicle camera: behind the car the player's gangster sits in, looking at
// it along its heading; nothing changes while he sits in none.
#include <gtest/gtest.h>

#include <cmath>

#include "game/cameras.h"
#include "game/cameras_vehicle.h"
#include "game/game_engine.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/vehicle.h"

namespace {

TEST(VehicleCamera, RidesBehindThePlayersCarAndLooksAtItAlongItsHeading) {
    CVehicle& car = g_world.m_vehicles[3];
    CActor& driver = g_world.m_actors[0];
    car.m_bInUse = 1;
    car.m_iIndex = 3;
    car.m_vPosition[0] = 10.0f;
    car.m_vPosition[1] = 2.0f;
    car.m_vPosition[2] = 20.0f;
    car.m_vRotation[1] = 90.0f;  // facing +x
    ControlledActor = &driver;
    driver.m_pChildVehicle = nullptr;
    const float before[3] = {g_engine.m_camPos[0], g_engine.m_camPos[1], g_engine.m_camPos[2]};
    EXPECT_FALSE(PlaceVehicleCamera(&g_engine));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_engine.m_camPos[i], before[i]);

    driver.m_pChildVehicle = &car;
    ASSERT_TRUE(PlaceVehicleCamera(&g_engine));
    const float eye[3] = {-g_engine.m_camPos[0], -g_engine.m_camPos[1], -g_engine.m_camPos[2]};
    EXPECT_NEAR(eye[0], 10.0f - VEHICLE_CAMERA_BACK, 1e-3f);  // behind: against the heading
    EXPECT_NEAR(eye[2], 20.0f, 1e-3f);
    EXPECT_GT(eye[1], car.m_vPosition[1]);
    // The view looks at the car: the view matrix's third column points from the eye to it.
    const gfx::Matrix view = CameraViewMatrix(g_engine.m_camPos, g_engine.m_camAngles);
    const float look[3] = {view.m[0][2], view.m[1][2], view.m[2][2]};
    const float to[3] = {car.m_vPosition[0] - eye[0], car.m_vPosition[1] + VEHICLE_CAMERA_TARGET_HEIGHT - eye[1],
                         car.m_vPosition[2] - eye[2]};
    const float length = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
    const float lookLength = std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
    EXPECT_GT((look[0] * to[0] + look[1] * to[1] + look[2] * to[2]) / (length * lookLength), 0.999f);

    // Out of the car: the camera is left to the rest of the frame.
    driver.m_pChildVehicle = nullptr;
    EXPECT_FALSE(PlaceVehicleCamera(&g_engine));
    ControlledActor = nullptr;
    car.m_bInUse = 0;
}

}  // namespace
