// What a game client keeps of the server's vehicles between two vehicle
// messages: per vehicle the current and previous received position and rotation
// with their receive times, the blend between them, and the table of physics
// wheels the message carries. The client's handler writes it; the vehicle update
// blends each mirrored vehicle from it while the client is connected.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct CVehicle;

constexpr int VEHICLE_WHEEL_TABLE_SIZE = 64;
constexpr float VEHICLE_BLEND_STEP_MS = 33.0f;  // one server frame
constexpr float VEHICLE_BLEND_LIMIT = 1.5f;

struct VehicleNetState {
    float position[3], prevPosition[3];
    double receiveTime, prevReceiveTime;
    Quaternion rotation, prevRotation;
    Matrix4x4 rotationMatrix, prevRotationMatrix;
    double sendTime;  // the server's: when this vehicle last went to a player (-10000 after a spawn)
    float sendFactor;
    uint8_t present;  // carried by the last message
};

struct VehicleNetClock {
    float blend;  // (now - lastInfo) / 33, at most 1.5
    int32_t framesBetween;
    int32_t frameCounter;
    double interval;
    double lastInfo;
    uint32_t serverTime, prevServerTime;
};

struct WheelTableEntry {
    int32_t id;  // physics vehicle slot, -1 none
    uint8_t valid;
    float rotation[4][4], prevRotation[4][4];
    float position[4][3], prevPosition[4][3];
};

extern VehicleNetState g_vehicleNet[];
extern VehicleNetClock g_vehicleNetClock;
extern WheelTableEntry g_wheelTable[VEHICLE_WHEEL_TABLE_SIZE];

// A spawned vehicle's send time -10000 and factor 0; an index outside the pool changes nothing.
void ResetVehicleNetTiming(int32_t index);
// Empties every vehicle's network state, the clock and the wheel table.
void ResetVehicleNetwork();
// One client frame: the frame counter and the blend from the time of the last message.
void AdvanceVehicleBlend(double now);
// The vehicle's position between its previous and current received ones by the
// blend (past the current one up to 1.5), its rotation likewise.
void BlendVehicleFromNetwork(CVehicle* vehicle);
// The rotation matrix of a quaternion (row vectors).
void QuaternionToMatrix(const Quaternion& q, Matrix4x4* out);
// The quaternion of a vehicle's heading (degrees) about y.
Quaternion HeadingQuaternion(float headingDegrees);
