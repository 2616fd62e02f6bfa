// The gang vehicles' records. The pool of five lives in the world object; the
// vehicle types, movement and seats are built with the vehicles. Until then a
// vehicle record holds what the world's resets, spawning, picking and sorting read.
#pragma once

#include <cstdint>

constexpr float VEHICLE_NEAR_RANGE = 1.5f;  // IsPointNearVehicle's reach over the ground (x and z)
constexpr float VEHICLE_FULL_HEALTH = 100.0f;

struct CVehicle {
    uint8_t m_bInUse;
    int32_t m_iType;
    int32_t m_iIndex;  // its slot in the pool
    float m_fHealth;
    float m_vPosition[3];
    float m_fCameraDistance;  // 9999 while not visible
};

// Empties a vehicle slot.
void ResetVehicle(CVehicle* vehicle);
// Puts a vehicle of `type` into the slot at (x, y, z): the slot is emptied first,
// and a negative type leaves it empty.
void SpawnVehicle(CVehicle* vehicle, int32_t type, int32_t index, float x, float y, float z);
// 1 when a vehicle in use lies closer than VEHICLE_NEAR_RANGE to the point, over x and z.
uint8_t IsPointNearVehicle(float x, float y, float z);
