// The gang vehicles drawn: each visible vehicle of the pool as its type's model
// at the level of detail its camera distance gives, shaded by the daylight, and
// at night with its lights: glowing head, rear and siren lights and the pools of
// light its headlights throw on the road ahead.
#pragma once

#include <cstdint>

namespace gfx {
class Device;
}

constexpr int VEHICLE_PASS_MAIN = 0;
constexpr int VEHICLE_PASS_SHADOW = 1;
constexpr int VEHICLE_PASS_OCCLUSION = 2;
constexpr int VEHICLE_LOD_NONE = -1;

// The level of detail (0 nearest .. 2) of a vehicle at `distance` in a pass, or
// VEHICLE_LOD_NONE when it is too far to draw.
int VehicleDetailLevel(float distance, int pass);
// 1 while the vehicles' lights are on: at night, or while the daylight is below half.
uint8_t VehicleLightsOn();
// Draws every visible vehicle in use; returns how many were drawn.
int32_t DrawVehicles(gfx::Device* device, int pass);
// How many light glows the last DrawVehicles drew.
int32_t VehicleLightsDrawn();
