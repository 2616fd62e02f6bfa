/*
 * Empties, fills and searches the vehicle records of the world's fixed pool and builds their
 * matrices. A record owns its m_pPath, so the path is released before the pointer is cleared or
 * overwritten. SpawnVehicle empties the slot, checks its input, fills the fields and builds the
 * matrices last, from the finished position, rotation and type. The two searches skip slots whose
 * m_bInUse is 0.
 */
#include "world/vehicle.h"

#include <cmath>
#include <cstring>

#include "base/geometry.h"
#include "city/city.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/vehicle_network.h"
#include "world/vehicle_types.h"

namespace {

// Nulling the pointer makes a second call harmless, which matters because SpawnVehicle reaches
// this twice, through ResetVehicle and EmptyRecord.
void ReleaseVehiclePath(CVehicle* vehicle) {
    if (vehicle->m_pPath) FreePath(vehicle->m_pPath);
    vehicle->m_pPath = nullptr;
}

void ClearWheels(CVehicle* vehicle) {
    for (VehicleWheel& wheel : vehicle->m_Wheels) {
        wheel.state[0] = wheel.state[1] = wheel.state[2] = 0.0f;
        MatrixIdentity(&wheel.matrix);
    }
}

// Everything zero but what construction sets: identity matrices, ground normal
// up, index -1, out of sight.
void EmptyRecord(CVehicle* vehicle) {
    // Must come before the memset, which would wipe the only pointer the record holds to its path.
    ReleaseVehiclePath(vehicle);
    std::memset(static_cast<void*>(vehicle), 0, sizeof(*vehicle));
    MatrixIdentity(&vehicle->m_mWorld);
    ClearWheels(vehicle);
    vehicle->m_qRotation = Quaternion{};
    vehicle->m_vGroundNormal[1] = 1.0f;
    vehicle->m_iPathState = -1;
    vehicle->m_iJunctionTileX = vehicle->m_iJunctionTileY = -1;
    vehicle->m_iIndex = -1;
    vehicle->m_fCameraDistance = vehicle->m_fCameraDistanceRaw = VEHICLE_NOT_VISIBLE_DISTANCE;
}

int32_t TileOf(float world) {
    // Tiles are 8 units wide and centred on multiples of 8, with world 0 in the middle of the
    // grid. With a CitySize of 512, tile 256 covers -4 up to but not including 4, and 20 gives
    // 259.
    const float t = std::floor(world * 0.125f + float(CitySize / 2) + 0.5f);
    // Written as a negation so that NaN also lands on tile 0; clamping comes before the cast,
    // because converting an out-of-range float to an integer is undefined.
    if (!(t >= 0.0f)) return 0;
    if (t >= float(CitySize - 1)) return CitySize > 0 ? CitySize - 1 : 0;
    return int32_t(t);
}

}  // namespace

// The path pointer is set to null first because EmptyRecord frees whatever it points to.
CVehicle::CVehicle() : m_pPath(nullptr) { EmptyRecord(this); }

CVehicle::~CVehicle() { ReleaseVehiclePath(this); }

CVehicle* VehicleAt(int32_t index) {
    if (index < 0 || index >= WORLD_VEHICLE_COUNT) return nullptr;
    return &g_world.m_vehicles[index];
}

// Lighter than EmptyRecord: position, type, index and health keep their old values, so m_bInUse
// must be checked before they are trusted.
void ResetVehicle(CVehicle* vehicle) {
    if (!vehicle) return;
    vehicle->m_bInUse = 0;
    vehicle->m_fWheelSpin = 0.0f;
    vehicle->m_bDriven = 0;
    vehicle->m_bVisible = 0;
    vehicle->m_bPlayerDriven = 0;
    vehicle->m_fCameraDistance = vehicle->m_fCameraDistanceRaw = VEHICLE_NOT_VISIBLE_DISTANCE;
    ReleaseVehiclePath(vehicle);
    vehicle->m_iPathState = -1;
    ClearWheels(vehicle);
}

void SpawnVehicle(CVehicle* vehicle, int32_t type, int32_t index, float x, float y, float z, float heading) {
    if (!vehicle) return;
    ResetVehicle(vehicle);
    EmptyRecord(vehicle);
    if (type < 0 || type >= VEHICLE_TYPE_COUNT) return;
    const VehicleType* row = &g_vehicleTypes[type];
    // A NaN or infinite value would spread into the matrices and distances. Since m_bInUse is set
    // only after these checks, a refused spawn leaves the slot free.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(heading)) return;
    vehicle->m_iType = type;
    vehicle->m_bInUse = 1;
    vehicle->m_iSpawnValue = row->m_iSpawnValue;
    // The previous position starts equal to the current one, so the first movement is not measured
    // from the origin.
    vehicle->m_vPosition[0] = vehicle->m_vPrevPosition[0] = x;
    vehicle->m_vPosition[1] = vehicle->m_vPrevPosition[1] = y;
    vehicle->m_vPosition[2] = vehicle->m_vPrevPosition[2] = z;
    ResetVehicleNetTiming(index);
    vehicle->m_fWaitStart = -20000.0;
    // A new vehicle has neither stopped nor slowed: it may drive off at once,
    // on a server whose clock starts at 0 too.
    vehicle->m_fStopTime = vehicle->m_fSlowTime = -20000.0;
    vehicle->m_iEngineLevel = VEHICLE_ENGINE_SILENT;
    vehicle->m_bVisibleLast = 1;
    vehicle->m_iLane = -1;
    vehicle->m_iDriverState = 1;
    vehicle->m_fEngineValue = row->m_fEngineValue;
    vehicle->m_fSpawnValue = row->m_fSpawnValue;
    vehicle->m_fCruise = VEHICLE_CRUISE;
    vehicle->m_fHealth = VEHICLE_FULL_HEALTH;
    vehicle->m_iIndex = index;
    vehicle->m_vRotation[1] = heading;
    vehicle->m_fSpawnHeading = heading;
    vehicle->m_iTileX = vehicle->m_iPrevTileX = TileOf(x);
    // The tile's second axis follows world z, not height.
    vehicle->m_iTileY = vehicle->m_iPrevTileY = TileOf(z);
    UpdateVehicleMatrix(vehicle);
}

uint8_t IsPointNearVehicle(float x, float, float z) {
    for (const CVehicle& vehicle : g_world.m_vehicles) {
        if (!vehicle.m_bInUse) continue;
        const float dx = vehicle.m_vPosition[0] - x, dz = vehicle.m_vPosition[2] - z;
        // Compares squares to avoid a root: offsets of 1 and 1 give 2, below 2.25, so that vehicle
        // is near. Height is ignored.
        if (dx * dx + dz * dz < VEHICLE_NEAR_RANGE * VEHICLE_NEAR_RANGE) return 1;
    }
    return 0;
}

int32_t FindNearestVehicle(float x, float y, float z, float* distance) {
    int32_t nearest = -1;
    float best = VEHICLE_NOT_VISIBLE_DISTANCE;
    for (int32_t i = 0; i < WORLD_VEHICLE_COUNT; ++i) {
        const CVehicle& vehicle = g_world.m_vehicles[i];
        if (!vehicle.m_bInUse) continue;
        const float dx = vehicle.m_vPosition[0] - x, dy = vehicle.m_vPosition[1] - y, dz = vehicle.m_vPosition[2] - z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The strict comparison keeps the lower index on a tie, and a vehicle 9999 units away or
        // farther is not found.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (distance) *distance = best;
    return nearest;
}

void UpdateVehicleMatrix(CVehicle* vehicle) {
    Matrix4x4& m = vehicle->m_mWorld;
    MatrixIdentity(&m);
    const Vec3 angles{DegreesToRadians(vehicle->m_vRotation[0]), DegreesToRadians(vehicle->m_vRotation[1]),
                      DegreesToRadians(vehicle->m_vRotation[2])};
    MatrixRotationEuler(&m, &angles);
    // The position goes into the fourth row, after the rotation has been written.
    m.m[3][0] = vehicle->m_vPosition[0];
    m.m[3][1] = vehicle->m_vPosition[1];
    m.m[3][2] = vehicle->m_vPosition[2];
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    for (int w = 0; w < VEHICLE_WHEELS; ++w) {
        VehicleWheel& wheel = vehicle->m_Wheels[w];
        // Each wheel takes the body's rotation. Without a valid type row it also stays at the
        // body's origin.
        wheel.matrix = m;
        if (!type) continue;
        // The fourth component of 1 makes the transform add the body's position to the rotated
        // wheel offset.
        Vec4 point{type->m_vWheels[w][0], type->m_vWheels[w][1], type->m_vWheels[w][2], 1.0f};
        TransformVector4(&m, &point);
        wheel.matrix.m[3][0] = point.x;
        wheel.matrix.m[3][1] = point.y;
        wheel.matrix.m[3][2] = point.z;
    }
}
