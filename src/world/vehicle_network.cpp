/*
 * Holds the last two received states of each vehicle and draws the vehicle between them.
 * AdvanceVehicleBlend sets one blend value shared by the whole pool, so it has to run before the
 * BlendVehicleFromNetwork calls of the same frame. The quaternion helpers here also serve vehicles
 * that are steered locally.
 */
#include "world/vehicle_network.h"

#include <cmath>
#include <cstring>

#include "base/geometry.h"
#include "world/game_world.h"
#include "world/vehicle.h"

VehicleNetState g_vehicleNet[WORLD_VEHICLE_COUNT];
VehicleNetClock g_vehicleNetClock;
WheelTableEntry g_wheelTable[VEHICLE_WHEEL_TABLE_SIZE];

namespace {

constexpr double SPAWN_SEND_TIME = -10000.0;

// Blends linearly and normalizes, which stays close to a true spherical blend for small turns. A
// quaternion and its negative are the same rotation, so flipping b on a negative dot takes the
// shorter way.
Quaternion Slerp(const Quaternion& a, Quaternion b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 1e-6f)) return a;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void ResetVehicleNetTiming(int32_t index) {
    if (index < 0 || index >= WORLD_VEHICLE_COUNT) return;
    g_vehicleNet[index].sendTime = SPAWN_SEND_TIME;
    g_vehicleNet[index].sendFactor = 0.0f;
}

void ResetVehicleNetwork() {
    for (int32_t i = 0; i < WORLD_VEHICLE_COUNT; ++i) {
        g_vehicleNet[i] = VehicleNetState{};
        QuaternionToMatrix(Quaternion{}, &g_vehicleNet[i].rotationMatrix);
        g_vehicleNet[i].prevRotationMatrix = g_vehicleNet[i].rotationMatrix;
        ResetVehicleNetTiming(i);
    }
    g_vehicleNetClock = VehicleNetClock{};
    for (WheelTableEntry& entry : g_wheelTable) {
        entry = WheelTableEntry{};
        entry.id = -1;
    }
}

void AdvanceVehicleBlend(double now) {
    ++g_vehicleNetClock.frameCounter;
    // 16.5 ms after the last message gives 0.5; 50 ms gives about 1.52, cut to 1.5. A message time
    // ahead of now gives 0.
    float blend = float((now - g_vehicleNetClock.lastInfo) / VEHICLE_BLEND_STEP_MS);
    if (!(blend >= 0.0f)) blend = 0.0f;
    if (blend >= VEHICLE_BLEND_LIMIT) blend = VEHICLE_BLEND_LIMIT;
    g_vehicleNetClock.blend = blend;
}

void BlendVehicleFromNetwork(CVehicle* vehicle) {
    if (!vehicle || vehicle->m_iIndex < 0 || vehicle->m_iIndex >= WORLD_VEHICLE_COUNT) return;
    const VehicleNetState& net = g_vehicleNet[vehicle->m_iIndex];
    const float t = g_vehicleNetClock.blend;
    for (int k = 0; k < 3; ++k) {
        // Above 1 this runs on past the last message: from 10 to 12 at 1.5 gives 13. The rotation
        // stops at 1 instead.
        vehicle->m_vPosition[k] = net.prevPosition[k] + (net.position[k] - net.prevPosition[k]) * t;
    }
    const Quaternion q = Slerp(net.prevRotation, net.rotation, t > 1.0f ? 1.0f : t);
    Matrix4x4 m;
    QuaternionToMatrix(q, &m);
    // For a pure heading h these two entries are sin h and cos h, so atan2 gives h back, between
    // -180 and 180.
    vehicle->m_vRotation[1] = RadiansToDegrees(std::atan2(m.m[2][0], m.m[2][2]));
}

// The quaternion must have unit length, as nothing is normalized here.
void QuaternionToMatrix(const Quaternion& q, Matrix4x4* out) {
    MatrixIdentity(out);
    float(*m)[4] = out->m;
    m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
}

Quaternion HeadingQuaternion(float headingDegrees) {
    const float half = DegreesToRadians(headingDegrees) * 0.5f;
    return Quaternion{0.0f, std::sin(half), 0.0f, std::cos(half)};
}
