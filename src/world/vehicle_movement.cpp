/*
 * Moves the vehicle pool one frame at a time and handles damage and wrecks. SetVehicleWaypoint
 * gives a vehicle a path, and SteerVehicle follows it while m_iPathState is 0; -1 means no path or
 * a finished one. UpdateVehicle ties the steps together: tile and visibility, wreck handling,
 * smoke and destruction, then either the network blend or steering, and the rotation and matrix
 * last. Damage only lowers m_fHealth, and a later UpdateVehicle turns a value of 0 or less into
 * destruction.
 */
#include "world/vehicle_movement.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/geometry.h"
#include "city/city.h"
#include "city/terrain.h"
#include "city/tile_types.h"
#include "models/model.h"
#include "world/debris.h"
#include "world/explosion.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/path_city.h"
#include "world/vehicle.h"
#include "world/vehicle_network.h"
#include "world/vehicle_types.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {

constexpr float BRAKE_WITHOUT_PATH = 0.25f;
constexpr float BRAKE_STOPPED = 0.55f;
constexpr double WAIT_RETURN_MS = 15000.0;
constexpr double ACCELERATE_AFTER_MS = 2000.0;
constexpr double ENGINE_OFF_AFTER_WAIT_MS = 20000.0;
constexpr double STOP_HOLD_MS = 250.0;
constexpr float GROUND_RANGE = 70.0f;

float GroundDistance(const float a[3], float x, float z) {
    const float dx = a[0] - x, dz = a[2] - z;
    return std::sqrt(dx * dx + dz * dz);
}

// A tile is 8 units wide and world 0 lies in the middle of tile CitySize / 2. With a CitySize of
// 100, 12 gives floor(1.5 + 50 + 0.5) = 52. Positions outside the city are clamped to the edge
// tile, and NaN gives 0, so the result can index the map whenever the city has tiles.
int32_t TileOf(float world) {
    const float t = std::floor(world * 0.125f + float(CitySize / 2) + 0.5f);
    if (!(t >= 0.0f)) return 0;
    if (t >= float(CitySize - 1)) return CitySize > 0 ? CitySize - 1 : 0;
    return int32_t(t);
}

// The vehicle owns its path. Clearing the pointer after freeing makes a second call harmless, and
// state -1 sends SteerVehicle into its branch without a path.
void ReleasePathOf(CVehicle* vehicle) {
    if (vehicle->m_pPath) FreePath(vehicle->m_pPath);
    vehicle->m_pPath = nullptr;
    vehicle->m_iPathState = -1;
    vehicle->m_iPathNode = 0;
}

float CameraDistance(const CVehicle* vehicle) {
    const float* camera = WorldCameraPosition();
    if (!camera) return VEHICLE_NOT_VISIBLE_DISTANCE;
    // The camera keeps minus its world position.
    const float dx = vehicle->m_vPosition[0] + camera[0], dy = vehicle->m_vPosition[1] + camera[1],
                dz = vehicle->m_vPosition[2] + camera[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Emit(const CVehicle* vehicle, uint8_t kind, const float colour[4], float size) {
    ParticleDesc p{};
    // The remainder runs from -50 to 49, which spreads particles from -0.5 to 0.49 units around
    // the centre.
    p.position[0] = vehicle->m_vPosition[0] + float(std::rand() % 100 - 50) * 0.01f;
    p.position[1] = vehicle->m_vPosition[1] + 0.5f;
    p.position[2] = vehicle->m_vPosition[2] + float(std::rand() % 100 - 50) * 0.01f;
    for (int k = 0; k < 4; ++k) p.colour[k] = colour[k];
    p.velocity[1] = 0.05f;
    p.fade = 0.02f;
    p.kind = kind;
    p.size = size;
    EmitWorldParticle(p);
}

void SmokeAndFire(CVehicle* vehicle) {
    const float factor = WorldFrameFactor();
    if (vehicle->m_fHealth < VEHICLE_SMOKE_HEALTH) {
        static const float smoke[4] = {0.2f, 0.2f, 0.2f, 0.5f};
        // The loop rounds the count up: a factor of 1 gives 2 puffs, and 0.6 also gives 2 because
        // 1 is still below 1.2. Below the fire threshold the flashes come on top of the smoke.
        for (int i = 0; float(i) < 2.0f * factor; ++i) Emit(vehicle, PARTICLE_KIND_SMOKE, smoke, 1.0f);
    }
    if (vehicle->m_fHealth < VEHICLE_FIRE_HEALTH) {
        static const float fire[4] = {1.0f, 0.5f, 0.1f, 0.8f};
        for (int i = 0; float(i) < 20.0f * factor; ++i) Emit(vehicle, PARTICLE_KIND_FLASH, fire, 0.5f);
    }
}

bool BodyGroup(const char* name) {
    // The extra zeroed byte ends the copy even when the name fills all MODEL_NAME_LENGTH
    // characters, which strstr depends on.
    char lower[MODEL_NAME_LENGTH + 1] = {};
    for (int i = 0; i < MODEL_NAME_LENGTH && name[i]; ++i) {
        lower[i] = char(name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]);
    }
    for (const char* keep : {"bdy1", "body1", "brake", "bodyd1"}) {
        if (std::strstr(lower, keep)) return true;
    }
    return false;
}

}  // namespace

float VehicleHeadingToPoint(const CVehicle* vehicle, float x, float z) {
    const float toPoint =
        float(std::atan2(double(x - vehicle->m_vPosition[0]), double(z - vehicle->m_vPosition[2])) * 57.29577951309679);
    float turn = toPoint - vehicle->m_vRotation[1];
    // The remainder lies strictly between -360 and 360, so one correction is enough. A point at
    // -170 degrees seen from heading 170 gives -340, then 20: the short way round. Exactly 180
    // becomes -180.
    turn = std::fmod(turn, 360.0f);
    if (turn >= 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    return turn;
}

int32_t SetVehicleWaypoint(CVehicle* vehicle, float x, float y, float z) {
    if (!vehicle) return 0;
    // The old path goes before any check, so each return of 0 below leaves the vehicle without a
    // path. The goal is written only on success, so clearing the path keeps the last goal, which
    // ExitVehicle uses again.
    ReleasePathOf(vehicle);
    // The stop point is matched by exact float comparison, so callers must pass these same
    // literals.
    if (x == -99.0f && y == 1.0f && z == 2.001f) return 0;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
    const Vec3 start{vehicle->m_vPosition[0], vehicle->m_vPosition[1], vehicle->m_vPosition[2]};
    // The previous tile is passed on only when it differs from the current one; otherwise -1, -1
    // stands for no tile to avoid.
    const bool moved = vehicle->m_iPrevTileX != vehicle->m_iTileX || vehicle->m_iPrevTileY != vehicle->m_iTileY;
    GridPath* path =
        CreateVehiclePath(start, Vec3{x, y, z}, moved ? vehicle->m_iPrevTileX : -1, moved ? vehicle->m_iPrevTileY : -1);
    if (!path) return 0;
    vehicle->m_pPath = path;
    vehicle->m_vPathStart[0] = start.x;
    vehicle->m_vPathStart[1] = start.y;
    vehicle->m_vPathStart[2] = start.z;
    vehicle->m_vPathGoal[0] = x;
    vehicle->m_vPathGoal[1] = y;
    vehicle->m_vPathGoal[2] = z;
    vehicle->m_iPathState = 0;
    vehicle->m_iPathNode = 1;
    return 1;
}

int32_t SetVehicleWaypointAhead(CVehicle* vehicle) {
    if (!vehicle) return 0;
    const float heading = DegreesToRadians(vehicle->m_vRotation[1]);
    return SetVehicleWaypoint(vehicle, vehicle->m_vPosition[0] + std::sin(heading) * VEHICLE_AHEAD_DISTANCE,
                              vehicle->m_vPosition[1],
                              vehicle->m_vPosition[2] + std::cos(heading) * VEHICLE_AHEAD_DISTANCE);
}

// Needs the final x and z of the frame, since height and normal are sampled there. The position is
// the middle of the body: height 2, ground 5 and ride height 0.3 give y = 1 + 5 + 0.3 = 6.3. An
// unknown type sits at the bare ground height.
void UpdateVehicleGround(CVehicle* vehicle) {
    Vec3 normal{0.0f, 1.0f, 0.0f};
    const float ground = GetTerrainHeight(vehicle->m_vPosition[0], vehicle->m_vPosition[2], &normal);
    vehicle->m_fGroundHeight = ground;
    vehicle->m_vGroundNormal[0] = normal.x;
    vehicle->m_vGroundNormal[1] = normal.y;
    vehicle->m_vGroundNormal[2] = normal.z;
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    const float height = type ? type->m_vSize[1] : 0.0f;
    const float ride = type ? type->m_fRideHeight : 0.0f;
    vehicle->m_vPosition[1] = height * 0.5f + ground + ride;
}

void SteerVehicle(CVehicle* vehicle) {
    const double now = WorldNow();
    const MapTile* tile = GetTile(&g_world.m_city, vehicle->m_iTileX, vehicle->m_iTileY);
    vehicle->m_bOnSpecialRoad = tile && TileTypes[tile->type].category == TILE_INTERSECTION ? 1 : 0;
    // Without a path to follow the position is left alone. Drive state 0 lets the stored speed run
    // down to 0, and another state returns to 0 once 15 seconds have passed since m_fWaitStart.
    if (!vehicle->m_pPath || vehicle->m_iPathState != 0) {
        vehicle->m_fBrake = BRAKE_WITHOUT_PATH;
        vehicle->m_fThrottle = 0.0f;
        vehicle->m_bAccelerating = 0;
        if (vehicle->m_iDriveState == 0) {
            vehicle->m_fSpeed = vehicle->m_fSpeed > 0.006f ? vehicle->m_fSpeed - 0.006f : 0.0f;
        } else if (now - vehicle->m_fWaitStart >= WAIT_RETURN_MS) {
            vehicle->m_iDriveState = 0;
        }
        return;
    }
    const float factor = WorldFrameFactor();
    if (now - vehicle->m_fSlowTime >= ACCELERATE_AFTER_MS) {
        vehicle->m_fSpeed += (vehicle->m_bOnSpecialRoad ? 0.02f : 0.01f) * factor;
    } else {
        vehicle->m_fSpeed *= 0.95f;
    }
    if (now - vehicle->m_fWaitStart > ENGINE_OFF_AFTER_WAIT_MS) vehicle->m_bEngineOn = 0;
    const GridPath* path = vehicle->m_pPath;
    int32_t node = vehicle->m_iPathNode;
    // pointCount itself is a valid index here, so worldPoints must hold pointCount + 1 entries. An
    // index out of range goes to the last point.
    if (node < 0 || node > path->pointCount) node = vehicle->m_iPathNode = path->pointCount;
    const Vec3& target = path->worldPoints[size_t(node)];
    bool moving = false;
    // For 250 ms after m_fStopTime the vehicle is held in place, unless its drive state is 1.
    if (now - vehicle->m_fStopTime < STOP_HOLD_MS && vehicle->m_iDriveState != 1) {
        vehicle->m_fSpeed = 0.0f;
    } else {
        if (vehicle->m_fSpeed > 0.22f) vehicle->m_fSpeed = 0.22f;
        if (vehicle->m_fSpeed < -1.0f) vehicle->m_fSpeed = -1.0f;
        // The full turn is added to the heading below, so the vehicle faces its target point at
        // once.
        vehicle->m_fSteer = VehicleHeadingToPoint(vehicle, target.x, target.z);
        vehicle->m_fSpeed = VEHICLE_STEP;
        vehicle->m_vRotation[1] += vehicle->m_fSteer;
        const float heading = DegreesToRadians(vehicle->m_vRotation[1]);
        // The step uses the fixed VEHICLE_STEP: 0.18 * 4 = 0.72 units at factor 1, the same as a
        // player's car at top speed.
        vehicle->m_vPosition[0] += std::sin(heading) * VEHICLE_STEP * 4.0f * factor;
        vehicle->m_vPosition[2] += std::cos(heading) * VEHICLE_STEP * 4.0f * factor;
        if (vehicle->m_vRotation[2] >= 360.0f) vehicle->m_vRotation[2] = 0.0f;
        // Scaled only after the heading has used the full turn. What remains is about 0.158 of it,
        // so a 90 degree turn leaves about 14.3 for the brake choice below.
        vehicle->m_fSteer *= VEHICLE_STEP * 0.88f;
        moving = true;
        vehicle->m_bAccelerating = 1;
        vehicle->m_bEngineOn = 1;
    }
    if (moving && now - vehicle->m_fStopTime >= ACCELERATE_AFTER_MS) {
        vehicle->m_fThrottle = vehicle->m_iDriverState > 1 ? vehicle->m_fThrottle * 0.9f : vehicle->m_fSpeed * 15.0f;
        const float steer = std::fabs(vehicle->m_fSteer);
        // Measured on the scaled steer, full braking needs a turn of about 126 degrees and the
        // slight one about 63.
        vehicle->m_fBrake = steer >= 20.0f ? 1.0f : steer >= 10.0f ? steer * 0.0001f : 0.0f;
    } else {
        vehicle->m_fThrottle = 0.0f;
        vehicle->m_fBrake = BRAKE_STOPPED;
    }
    // The reach test runs on about one call in three, and height is ignored. After the last point
    // the path stays attached with state -1, until the next SetVehicleWaypoint frees it.
    if (std::rand() % 3 == 0 && GroundDistance(vehicle->m_vPosition, target.x, target.z) < VEHICLE_WAYPOINT_REACH) {
        if (vehicle->m_iPathNode >= path->pointCount) {
            vehicle->m_iPathState = -1;
            vehicle->m_fSteer = 0.0f;
        } else {
            ++vehicle->m_iPathNode;
        }
    }
}

void DamageVehicle(CVehicle* vehicle, float damage) {
    // A NaN let into the health would make each later comparison with it false, so the vehicle
    // could no longer smoke, burn or be destroyed.
    if (!vehicle || !vehicle->m_bInUse || !std::isfinite(damage)) return;
    vehicle->m_fHealth -= damage;
}

int32_t DamageVehiclesInBlast(const float at[3], float radius) {
    const float range = radius * VEHICLE_BLAST_RANGE_PER_RADIUS;
    // A connected client takes the vehicles' health from the server's messages.
    if (!(range > 0.0f) || WorldClientConnected()) return 0;
    int32_t hit = 0;
    for (CVehicle& vehicle : g_world.m_vehicles) {
        if (!vehicle.m_bInUse || vehicle.m_bDestroyed) continue;
        const float dx = vehicle.m_vPosition[0] - at[0], dy = vehicle.m_vPosition[1] - at[1],
                    dz = vehicle.m_vPosition[2] - at[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(distance < range)) continue;
        // Damage falls off in a straight line: radius 2 gives a range of 16, and a vehicle 4 units
        // away loses (1 - 0.25) * 40 = 30.
        DamageVehicle(&vehicle, (1.0f - distance / range) * VEHICLE_BLAST_DAMAGE);
        ++hit;
    }
    return hit;
}

void DestroyVehicle(CVehicle* vehicle, uint8_t) {
    if (!vehicle || vehicle->m_bDestroyed) return;
    // Set before the explosion, so blast damage passes over this vehicle and a repeated call
    // returns at once. The time next to it starts the wreck hold.
    vehicle->m_bDestroyed = 1;
    vehicle->m_fDestroyTime = WorldNow();
    Explosion(&g_world, vehicle->m_vPosition[0], vehicle->m_vPosition[1], vehicle->m_vPosition[2], -1, 1.5f, 1, -1);
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    const CModel* model = type ? type->m_pModels[0] : nullptr;
    if (!model) return;
    for (int32_t g = 0; g < model->m_NumGroups; ++g) {
        // Groups whose name marks them as body or brake are not thrown; each other group becomes
        // one piece of debris.
        if (BodyGroup(model->GetGroup(g).m_Name)) continue;
        const float vx = float(std::rand() % 30 - 15), vy = float(std::rand() % 20), vz = float(std::rand() % 30 - 15);
        SpawnDebris(vehicle->m_vPosition[0], vehicle->m_vPosition[1], vehicle->m_vPosition[2], vx, vy, vz,
                    vehicle->m_iType + 2, g);
    }
}

void UpdateVehicleTile(CVehicle* vehicle) {
    // The old tile must be saved before the new one is worked out, because SetVehicleWaypoint
    // compares the two.
    vehicle->m_iPrevTileX = vehicle->m_iTileX;
    vehicle->m_iPrevTileY = vehicle->m_iTileY;
    vehicle->m_iTileX = TileOf(vehicle->m_vPosition[0]);
    vehicle->m_iTileY = TileOf(vehicle->m_vPosition[2]);
    if (!vehicle->m_bInUse) {
        ResetVehicle(vehicle);
        return;
    }
    const float distance = CameraDistance(vehicle);
    // The raw distance is kept apart because the other field is replaced by a marker for vehicles
    // out of sight, while UpdateVehicle needs the real distance for its ground test.
    vehicle->m_fCameraDistanceRaw = distance;
    vehicle->m_bVisible = distance < VEHICLE_VISIBLE_RANGE || vehicle->m_bPlayerDriven ? 1 : 0;
    vehicle->m_fCameraDistance = vehicle->m_bVisible ? distance : VEHICLE_NOT_VISIBLE_DISTANCE;
}

void UpdateVehicle(CVehicle* vehicle, uint8_t hosting) {
    if (!vehicle) return;
    if (!vehicle->m_bInUse) {
        if (vehicle->m_iIndex >= 0 || vehicle->m_pPath) ResetVehicle(vehicle);
        return;
    }
    UpdateVehicleTile(vehicle);
    for (int k = 0; k < 3; ++k) {
        // Previous minus current, so the delta points against the motion: from 3 to 5 gives -2.
        // Steering happens later in this function, so its step shows up in the next frame's delta.
        vehicle->m_vDelta[k] = vehicle->m_vPrevPosition[k] - vehicle->m_vPosition[k];
        vehicle->m_vPrevPosition[k] = vehicle->m_vPosition[k];
    }
    if (vehicle->m_bDestroyed) {
        // The host keeps the wreck a moment, so every player's vehicle message
        // carries the destruction before the row empties.
        if (hosting && WorldNow() - vehicle->m_fDestroyTime >= VEHICLE_WRECK_HOLD_MS) ResetVehicle(vehicle);
        return;
    }
    SmokeAndFire(vehicle);
    if (vehicle->m_fHealth <= 0.0f) {
        DestroyVehicle(vehicle, hosting);
        return;
    }
    const float factor = WorldFrameFactor();
    // The level rises by 200 or falls by 150 a frame at factor 1 and is kept between
    // VEHICLE_ENGINE_SILENT and 0. For a steered vehicle m_bAccelerating still holds the value
    // from the previous frame.
    vehicle->m_iEngineLevel += int32_t((vehicle->m_bAccelerating ? 200.0f : -150.0f) * factor);
    if (vehicle->m_iEngineLevel < VEHICLE_ENGINE_SILENT) vehicle->m_iEngineLevel = VEHICLE_ENGINE_SILENT;
    if (vehicle->m_iEngineLevel > 0) vehicle->m_iEngineLevel = 0;
    // A connected client takes position and heading from the server, except during the menu hold.
    // A vehicle driven by a player on the host is skipped by both branches, because
    // DriveAtTheWheel has its own step and ground update.
    if (!hosting && WorldClientConnected() && !WorldMenuHold()) {
        BlendVehicleFromNetwork(vehicle);
    } else if (!vehicle->m_bPlayerDriven) {
        SteerVehicle(vehicle);
        // A host grounds each vehicle it steers; otherwise terrain is sampled only within 70 units
        // of the camera.
        if (hosting || vehicle->m_fCameraDistanceRaw < GROUND_RANGE) UpdateVehicleGround(vehicle);
    }
    // Comes after both branches, so the quaternion follows the heading of this frame.
    vehicle->m_qRotation = HeadingQuaternion(vehicle->m_vRotation[1]);
    vehicle->m_fEngineSpeed = float(vehicle->m_iEngineLevel - VEHICLE_ENGINE_SILENT);
    UpdateVehicleMatrix(vehicle);
}

void UpdateVehicles(uint8_t hosting) {
    for (CVehicle& vehicle : g_world.m_vehicles) UpdateVehicle(&vehicle, hosting);
}
