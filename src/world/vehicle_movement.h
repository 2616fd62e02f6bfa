// The vehicles' movement: waypoints over the city's roads, the steering model
// that follows the path, the ground under a vehicle, smoke, fire and
// destruction, and the per-frame update of each vehicle of the pool.
#pragma once

#include <cstdint>

struct CVehicle;

constexpr float VEHICLE_SMOKE_HEALTH = 65.0f;
constexpr float VEHICLE_FIRE_HEALTH = 25.0f;
constexpr float VEHICLE_VISIBLE_RANGE = 140.0f;
constexpr float VEHICLE_MARK_RANGE = 19.0f;
constexpr float VEHICLE_STEP = 0.18f;  // speed the steering model drives at
constexpr float VEHICLE_WAYPOINT_REACH = 5.0f;
constexpr float VEHICLE_AHEAD_DISTANCE = 30.0f;

// Degrees to turn from the vehicle's heading to face (x, z), -180 .. 180. The
// heading is measured as the movement reads it: 0 along +z, 90 along +x.
float VehicleHeadingToPoint(const CVehicle* vehicle, float x, float z);
// Paths the vehicle to the point over the roads (see CreateVehiclePath); the
// tile it has just left is not taken again. The stop point (-99, 1, 2.001)
// only clears the path. Returns 1 when a path was made; without one the
// vehicle is left without a path.
int32_t SetVehicleWaypoint(CVehicle* vehicle, float x, float y, float z);
// A waypoint 30 units ahead along the heading.
int32_t SetVehicleWaypointAhead(CVehicle* vehicle);
// Ground height and normal under the vehicle, and the body's height above it.
void UpdateVehicleGround(CVehicle* vehicle);
// One step of the steering model along the vehicle's path.
void SteerVehicle(CVehicle* vehicle);
// Lowers the vehicle's health; a vehicle not in use, or a damage that is not
// finite, is left alone. The vehicle update destroys it at 0.
void DamageVehicle(CVehicle* vehicle, float damage);
// Once per vehicle: an explosion at it and its body parts thrown as debris; on
// the hosting side (`hosting` 1) the vehicle leaves the pool.
void DestroyVehicle(CVehicle* vehicle, uint8_t hosting);
// Tile, camera distance and visibility of one vehicle; a vehicle not in use is reset.
void UpdateVehicleTile(CVehicle* vehicle);
// One frame of one vehicle: tile and visibility, smoke, fire and destruction,
// engine level, ground, then the blend from the server's messages while the
// client is connected (`hosting` 0) or the steering model, and the matrices.
void UpdateVehicle(CVehicle* vehicle, uint8_t hosting);
// UpdateVehicle for each vehicle of the pool.
void UpdateVehicles(uint8_t hosting);
