/*
 * Finds the vehicle the player sits in and places the camera behind it, writing the negated
 * position and the angles in degrees straight into the engine. Two values last between calls:
 * which vehicle was ridden and a smoothed heading. A change of vehicle resets the heading and
 * starts the position blend that UpdateFollowCamera carries out right after this call.
 */
#include "game/cameras_vehicle.h"

#include <cmath>

#include "base/console.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "net/client.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/vehicle.h"

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

int RiddenVehicle = -1;                // the vehicle the camera rode behind last frame
float VehicleCameraDirection[3] = {};  // the smoothed heading the camera looks along

}  // namespace

const CVehicle* PlayerVehicle() {
    const CVehicle* vehicle = nullptr;
    if (g_client.IsConnected()) {
        const int32_t slot = PLAYER_GANG;
        // The player's slot and the row from the seat table are each range-checked before use, so
        // a row outside the pool counts as no vehicle.
        const int32_t row = slot >= 0 && slot < PROTOCOL_SLOTS ? g_client.m_slotVehicle[slot] : -1;
        if (row >= 0 && row < WORLD_VEHICLE_COUNT) vehicle = &g_world.m_vehicles[row];
    } else if (ControlledActor) {
        vehicle = ControlledActor->m_pChildVehicle;
    }
    return vehicle && vehicle->m_bInUse ? vehicle : nullptr;
}

bool PlaceVehicleCamera(CGameEngine* engine) {
    const CVehicle* vehicle = PlayerVehicle();
    if (!vehicle) {
        // Forgetting the vehicle makes getting back into the same one start a fresh blend.
        RiddenVehicle = -1;
        return false;
    }
    const float heading = vehicle->m_vRotation[1] * kDegrees;
    const float facing[3] = {std::sin(heading), 0.0f, std::cos(heading)};
    // The smoothed heading starts at the real one, or the camera would swing round from the
    // previous vehicle's direction.
    if (RiddenVehicle != vehicle->m_iIndex) {
        // Just got in: the camera blends from where it was to behind the car.
        for (int i = 0; i < 3; ++i) VehicleCameraDirection[i] = facing[i];
        StartCameraTransition(engine);
        ConsolePrint(&engine->m_console, "Vehicle camera on vehicle %d", int(vehicle->m_iIndex));
        RiddenVehicle = vehicle->m_iIndex;
    }
    for (int i = 0; i < 3; ++i)
        VehicleCameraDirection[i] += (facing[i] - VehicleCameraDirection[i]) * VEHICLE_CAMERA_TURN_FOLLOW;
    const float* p = vehicle->m_vPosition;
    const float target[3] = {p[0], p[1] + VEHICLE_CAMERA_TARGET_HEIGHT, p[2]};
    float eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = target[i] - VehicleCameraDirection[i] * VEHICLE_CAMERA_BACK;
    // Raised before the angles are taken, so the camera tilts down to the target: 7 back and 2.5
    // up give a pitch of about -19.7 degrees.
    eye[1] += VEHICLE_CAMERA_RAISE;
    const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    engine->m_camAngles[0] = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) / kDegrees;
    engine->m_camAngles[1] = std::atan2(-dx, dz) / kDegrees;
    engine->m_camAngles[2] = 0.0f;
    for (int i = 0; i < 3; ++i) engine->m_camPos[i] = -eye[i];
    UpdateCameraView(engine);
    return true;
}
