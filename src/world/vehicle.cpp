#include "world/vehicle.h"

#include "world/actor.h"
#include "world/game_world.h"
#include "world/waiting_part.h"

void ResetVehicle(CVehicle* vehicle) {
    static bool told = false;
    LogWaitingOnce(&told, "Vehicle records beyond their slot (ResetVehicle)");
    *vehicle = CVehicle{};
    vehicle->m_fCameraDistance = ACTOR_NOT_VISIBLE_DISTANCE;
}

void SpawnVehicle(CVehicle* vehicle, int32_t type, int32_t index, float x, float y, float z) {
    ResetVehicle(vehicle);
    if (type < 0) return;
    static bool told = false;
    LogWaitingOnce(&told, "Vehicle types, paths and wheels of a spawned vehicle (SpawnVehicle)");
    vehicle->m_iType = type;
    vehicle->m_bInUse = 1;
    vehicle->m_iIndex = index;
    vehicle->m_fHealth = VEHICLE_FULL_HEALTH;
    vehicle->m_vPosition[0] = x;
    vehicle->m_vPosition[1] = y;
    vehicle->m_vPosition[2] = z;
}

uint8_t IsPointNearVehicle(float x, float, float z) {
    for (const CVehicle& vehicle : g_world.m_vehicles) {
        if (!vehicle.m_bInUse) continue;
        const float dx = vehicle.m_vPosition[0] - x, dz = vehicle.m_vPosition[2] - z;
        if (dx * dx + dz * dz < VEHICLE_NEAR_RANGE * VEHICLE_NEAR_RANGE) return 1;
    }
    return 0;
}
