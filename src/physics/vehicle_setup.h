// How a robot's physics vehicle is put together: the constants of each vehicle
// kind (3 light chassis on wheels, 4 tank on treads, 5 heavy chassis on six
// wheels, 7 hovercraft) and the kit description built from them. Chassis frame:
// up +y, forward +x, right +z.
#pragma once

#include <cstdint>

#include "platform/physkit/vehicle.h"

constexpr int VEHICLE_KIND_WHEEL_ROWS = 16;
constexpr int VEHICLE_KIND_GEAR_ROWS = phys::MAX_VEHICLE_GEARS;

struct VehicleWheelRow {
    float radius;
    float width;
    float mass;
    float friction;  // the wheel's greatest friction is twice this
    float torqueRatio;
    int8_t handBrake;
    float suspensionLength;
    float springStrength;
    float damping;  // compression and relaxation alike
    float hardpoint[3];
    int8_t steers;
    int32_t axle;
};

struct VehicleKindRecord {
    int8_t kind;
    float chassisMass;
    float chassisFriction;
    float topSpeed;
    float frontalArea;
    float dragCoefficient;
    float liftCoefficient;
    float extraGravity;  // y; x and z are 0
    float centreOfMass[3];
    int32_t wheelCount;
    VehicleWheelRow wheels[VEHICLE_KIND_WHEEL_ROWS];
    float brakeTorque;
    float maxTorque;
    float maxRpm;
    float minRpm;
    float optimalRpm;
    float transmissionWheelRadius;
    int32_t gearCount;
    float downshiftRpm;
    float upshiftRpm;
    float clutchDelay;
    float reverseGearRatio;
    float gearRatios[VEHICLE_KIND_GEAR_ROWS];
};

// The constants of the kind being built; rewritten before every vehicle.
extern VehicleKindRecord VehicleKindData;

// Writes the constants of kind 3, 4, 5 or 7 into VehicleKindData; any other kind
// leaves the record as it is.
void SetVehicleKindConstants(int32_t kind);
// Kinds without constants drive as kind 3.
int32_t VehicleKindOrDefault(int32_t kind);
// 6 wheels for kind 5, 4 for every other kind.
int32_t VehicleWheelCount(int32_t kind);
// How far a wheel's centre stands above the ground it touches: 1.2 for kind 5, 1.05 otherwise.
float WheelGroundClearance(int32_t kind);

// Surface marker: a wheel on a body with this property grips with friction 0.01.
constexpr uint32_t LOW_FRICTION_PROPERTY = 0x1070D;
constexpr float LOW_FRICTION = 0.01f;

// The kit description of a vehicle of VehicleKindData on `chassis`.
void BuildVehicleDesc(phys::Body* chassis, phys::VehicleDesc* out);
