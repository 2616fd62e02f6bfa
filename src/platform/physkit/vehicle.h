// Ray-cast vehicles: a moving chassis body carried by wheels on springs, driven
// through an analog driver input by an engine and automatic transmission, with
// brakes, steering, air drag and a spin damper. The chassis frame is fixed: up is
// +y, forward is +x, right is +z. Units are metres, kilograms and seconds.
#pragma once

#include <cstdint>

#include "platform/physkit/body.h"
#include "platform/physkit/object.h"
#include "platform/physkit/types.h"

namespace phys {

class World;

constexpr int MAX_VEHICLE_WHEELS = 6;
constexpr int MAX_VEHICLE_GEARS = 8;

struct VehicleWheelDesc {
    float radius = 0.5f;
    float friction = 1.5f;      // tyre grip against the ground
    float torqueRatio = 0.25f;  // share of the engine's torque
    float maxBrakeTorque = 1500.0f;
    bool handBrake = false;  // the hand brake acts on this wheel
    bool steers = false;
    Vec3 hardpoint;  // top of the suspension, chassis space
    float suspensionLength = 0.5f;
    float springStrength = 20.0f;  // per unit of chassis mass
    float damping = 1.0f;          // per unit of chassis mass, compression and relaxation alike
};

struct VehicleDesc {
    Body* chassis = nullptr;  // a moving body; it must be in the world the vehicle joins
    int wheelCount = 0;
    VehicleWheelDesc wheels[MAX_VEHICLE_WHEELS];
    // Analog driver input: a steering or acceleration input whose size is within
    // `deadZone` counts as 0; up to `slopeChangePoint` of full deflection the
    // output is the input times `initialSlope`, above it the output rises in a
    // straight line to 1 at full deflection. With `autoReverse` a positive
    // acceleration while nearly stopped or rolling backwards backs up.
    float deadZone = 0.0f, slopeChangePoint = 1.0f, initialSlope = 1.0f;
    bool autoReverse = true;
    // Steering: full angle up to the given speed (m/s), falling off above it.
    float maxSteeringAngle = 0.6f;
    float maxSpeedFullSteering = 30.0f;
    // Engine: torque at full throttle, less a resistance that grows from the
    // minimum through the optimal to the maximum rpm.
    float maxTorque = 500.0f;
    float minRpm = 1000.0f, optimalRpm = 5000.0f, maxRpm = 7000.0f;
    float resistanceAtMin = 0.05f, resistanceAtOptimal = 0.1f, resistanceAtMax = 0.3f;
    // Transmission: forward gears, first gear first; shifts up and down by rpm.
    int gearCount = 1;
    float gearRatios[MAX_VEHICLE_GEARS] = {1.0f};
    float reverseRatio = 1.0f;
    float primaryRatio = 1.0f;  // see PrimaryTransmissionRatio
    float downshiftRpm = 3500.0f, upshiftRpm = 6500.0f;
    float clutchDelay = 0.25f;  // seconds without drive after a shift
    // Aerodynamics and extra gravity (acceleration, world space).
    float airDensity = 1.3f, frontalArea = 1.0f, dragCoefficient = 0.7f, liftCoefficient = 0.0f;
    Vec3 extraGravity;
    // Spin damping: per second, the second while the chassis spins faster than the threshold (rad/s).
    float normalSpinDamping = 0.0f, collisionSpinDamping = 0.0f, collisionThreshold = 1.0f;
    // The share of the turn the wheels' grip gives the chassis that it keeps about
    // each chassis axis: roll (forward), pitch (right) and yaw (up). Less roll
    // keeps a tall vehicle on its wheels in a hard turn.
    float torqueRollFactor = 1.0f, torquePitchFactor = 1.0f, torqueYawFactor = 1.0f;
    // The chassis's inertia per unit of its mass about roll, yaw and pitch (x, y,
    // z of the chassis frame); all 0 keeps the inertia of the chassis shape.
    Vec3 chassisUnitInertia;
    // A wheel on a body that carries this property key grips with `markedFriction`.
    uint32_t lowFrictionKey = 0;
    float markedFriction = 0.01f;
};

// The primary ratio that makes the top gear reach `topSpeed` (km/h) at `maxRpm`
// on wheels of `wheelRadius`.
float PrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRpm, float topGearRatio);

class Vehicle : public Object {
public:
    // steering -1 .. 1, positive turning towards +z. acceleration -1 .. 1: negative
    // drives forward and positive brakes; positive while the vehicle is nearly
    // stopped or rolling backwards backs up (with autoReverse). While `reverse` is
    // held, positive backs up and negative brakes. Both pass through the driver
    // input's dead zone and slope.
    virtual void SetDriverInput(float steering, float acceleration, bool handBrake, bool reverse) = 0;
    virtual Body* Chassis() const = 0;
    virtual World* GetWorld() const = 0;
    virtual int WheelCount() const = 0;
    // World pose of a wheel as of the last step; false for a wheel index out of range.
    virtual bool WheelPose(int wheel, Vec3* position, Quat* rotation) const = 0;
    virtual bool WheelInContact(int wheel) const = 0;
    virtual float SpeedMph() const = 0;
    virtual float Rpm() const = 0;
    virtual int Gear() const = 0;  // 0 is first gear, -1 reverse
};

Vehicle* CreateVehicle(const VehicleDesc& desc);

}  // namespace phys
