// The gang vehicles' records. The pool of five lives in the world object; the
// vehicle types, movement and seats are built with the vehicles. Until then a
// vehicle record holds what the world's resets, picking and sorting read.
#pragma once

#include <cstdint>

struct CVehicle {
    uint8_t m_bInUse;
    float m_vPosition[3];
    float m_fCameraDistance;  // 9999 while not visible
};

// Empties a vehicle slot.
void ResetVehicle(CVehicle* vehicle);
