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
constexpr double VEHICLE_WRECK_HOLD_MS = 1000.0;  // a destroyed vehicle stays in the host's pool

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
// A blast of `radius` at `at`: every vehicle in use closer than radius x 8
// units loses up to 40 health, less with the distance (the explosions' area
// damage; on a connected client the server's messages bring the health).
// Returns how many were hit.
constexpr float VEHICLE_BLAST_RANGE_PER_RADIUS = 8.0f;
constexpr float VEHICLE_BLAST_DAMAGE = 40.0f;
int32_t DamageVehiclesInBlast(const float at[3], float radius);
// Once per vehicle: an explosion at it and its body parts thrown as debris. The
// vehicle stays in the pool as a wreck: the host's update empties its row a
// second later (after the players' messages carried flag A), a client's waits
// for the server's in-use flag.
void DestroyVehicle(CVehicle* vehicle, uint8_t hosting);
// Tile, camera distance and visibility of one vehicle; a vehicle not in use is reset.
void UpdateVehicleTile(CVehicle* vehicle);
// One frame of one vehicle: tile and visibility, smoke, fire and destruction
// (the host empties a wreck's row after VEHICLE_WRECK_HOLD_MS),
// engine level, ground, then the blend from the server's messages while the
// client is connected (`hosting` 0) or the steering model (not for a vehicle a
// player drives), and the matrices.
void UpdateVehicle(CVehicle* vehicle, uint8_t hosting);
// UpdateVehicle for each vehicle of the pool.
void UpdateVehicles(uint8_t hosting);
