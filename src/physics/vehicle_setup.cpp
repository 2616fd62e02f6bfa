// The per-kind vehicle constants and the kit vehicle description made from them.
#include "physics/vehicle_setup.h"

#include <algorithm>

// The single record shared by the functions below: SetVehicleKindConstants fills it and
// BuildVehicleDesc reads it. Set the kind right before building, since a call for another kind
// overwrites the values.
VehicleKindRecord VehicleKindData{};

namespace {

// The settings every kind shares.
constexpr float MAX_STEERING_ANGLE = 0.6108652f;  // 35 degrees
constexpr float MAX_SPEED_FULL_STEERING = 31.208334f;
constexpr float SLOPE_CHANGE_POINT = 0.8f;
constexpr float INITIAL_SLOPE = 0.7f;
constexpr float DEAD_ZONE = 0.0f;
constexpr float TORQUE_ROLL_FACTOR = 0.625f;
constexpr float TORQUE_PITCH_FACTOR = 0.5f;
constexpr float TORQUE_YAW_FACTOR = 0.35f;
constexpr float CHASSIS_UNIT_INERTIA = 1.0f;  // yaw, roll and pitch alike
constexpr float AIR_DENSITY = 1.3f;
constexpr float NORMAL_SPIN_DAMPING = 0.0f;
constexpr float COLLISION_SPIN_DAMPING = 4.0f;
constexpr float COLLISION_THRESHOLD = 1.0f;
constexpr float RESISTANCE_AT_MIN = 0.05f;
constexpr float RESISTANCE_AT_OPTIMAL = 0.1f;
constexpr float RESISTANCE_AT_MAX = 0.3f;
// Six wheels at this share add up to the whole torque, as four wheels at 0.25 do.
constexpr float ONE_SIXTH = 1.0f / 6.0f;

// The tables below fill this by position, so a field added or moved here shifts the meaning of
// every row. x, y and z become the wheel's hardpoint.
struct WheelValues {
    float radius, width, mass, friction, torqueRatio;
    int8_t handBrake;
    float suspensionLength, springStrength, damping;
    float x, y, z;
    int8_t steers;
    int32_t axle;
};

// The pair at x = 2 steers and sits on axle 0; the pair at x = -3.1 takes the hand brake on axle 1
// and stands slightly closer together, 1.6 from the middle instead of 1.8.
constexpr WheelValues KIND3_WHEELS[4] = {
    {1, 0.45f, 15, 2, 0.25f, 0, 0.55f, 20, 1, 2, -1.4f, -1.8f, 1, 0},
    {1, 0.45f, 15, 2, 0.25f, 0, 0.55f, 20, 1, 2, -1.4f, 1.8f, 1, 0},
    {1, 0.45f, 15, 2, 0.25f, 1, 0.55f, 20, 1, -3.1f, -1.4f, -1.6f, 0, 1},
    {1, 0.45f, 15, 2, 0.25f, 1, 0.55f, 20, 1, -3.1f, -1.4f, 1.6f, 0, 1},
};
// The tank's first tread grips at 0.01, its other three at 2.
constexpr WheelValues KIND4_WHEELS[4] = {
    {1, 1.55f, 20, 0.01f, 0.25f, 0, 0.4f, 5, 1, 2.2f, -1.25f, -1.8f, 1, 0},
    {1, 1.55f, 20, 2, 0.25f, 0, 0.4f, 5, 1, 2.2f, -1.25f, 1.8f, 1, 0},
    {1, 1.55f, 20, 2, 0.25f, 1, 0.4f, 5, 1, -4.5f, -1.25f, -1.8f, 0, 1},
    {1, 1.55f, 20, 2, 0.25f, 1, 0.4f, 5, 1, -4.5f, -1.25f, 1.8f, 0, 1},
};
// Only the first pair steers. The middle and last pairs both belong to axle 1 and both take the
// hand brake.
constexpr WheelValues KIND5_WHEELS[6] = {
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 0, 0.75f, 20, 1, 2.8f, -1.55f, -2.5f, 1, 0},
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 0, 0.75f, 20, 1, 2.8f, -1.55f, 2.5f, 1, 0},
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 1, 0.75f, 20, 1, -0.125f, -1.55f, -2.5f, 0, 1},
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 1, 0.75f, 20, 1, -0.125f, -1.55f, 2.5f, 0, 1},
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 1, 0.75f, 20, 1, -2.9f, -1.55f, -2.625f, 0, 1},
    {1.15f, 0.45f, 30, 2, ONE_SIXTH, 1, 0.75f, 20, 1, -2.9f, -1.55f, 2.625f, 0, 1},
};
// Same layout as kind 3 with the hardpoints 0.1 lower, but with heavier wheels, springs of 30
// instead of 20 and twice the damping.
constexpr WheelValues KIND7_WHEELS[4] = {
    {1, 0.45f, 20, 2, 0.25f, 0, 0.55f, 30, 2, 2, -1.5f, -1.8f, 1, 0},
    {1, 0.45f, 20, 2, 0.25f, 0, 0.55f, 30, 2, 2, -1.5f, 1.8f, 1, 0},
    {1, 0.45f, 20, 2, 0.25f, 1, 0.55f, 30, 2, -3.1f, -1.5f, -1.6f, 0, 1},
    {1, 0.45f, 20, 2, 0.25f, 1, 0.55f, 30, 2, -3.1f, -1.5f, 1.6f, 0, 1},
};

// wheelCount must equal the length of the array behind `wheels`: the copy loop runs to it, and a
// larger number would read past the table.
struct KindValues {
    int32_t kind;
    float chassisMass, topSpeed, extraGravity, centreOfMassY;
    const WheelValues* wheels;
    int32_t wheelCount;
    float maxTorque, transmissionWheelRadius, reverseGearRatio, firstGear, secondGear;
};

// A kind added here also needs adding to VehicleKindOrDefault, and to VehicleWheelCount if it
// doesn't have four wheels, because both spell out the kinds themselves. Extra gravity points down
// for kinds 3, 4 and 5, but slightly up, at +2, for kind 7.
constexpr KindValues KINDS[] = {
    {3, 1550, 500, -25, -1.15f, KIND3_WHEELS, 4, 1300, 1, 3.5f, 3, 2.5f},
    {4, 2550, 120, -14, -1.15f, KIND4_WHEELS, 4, 1300, 1, 3.5f, 3, 2.5f},
    {5, 2550, 500, -19, -1.9f, KIND5_WHEELS, 6, 1500, 1.15f, 2, 3.5f, 2.75f},
    {7, 3000, 500, 2, -2, KIND7_WHEELS, 4, 1300, 1, 3.5f, 3, 2.5f},
};

}  // namespace

// Looks the kind up in KINDS and copies its row, together with the values all kinds share, into
// VehicleKindData. An unknown kind returns early and leaves the previous kind's record in force;
// VehicleKindOrDefault can turn it into a known one first.
void SetVehicleKindConstants(int32_t kind) {
    const KindValues* values = nullptr;
    for (const KindValues& k : KINDS) {
        if (k.kind == kind) values = &k;
    }
    if (!values) return;
    VehicleKindRecord& d = VehicleKindData;
    d.kind = static_cast<int8_t>(kind);
    d.chassisMass = values->chassisMass;
    d.chassisFriction = 0.01f;
    d.topSpeed = values->topSpeed;
    d.frontalArea = 0.5f;
    d.dragCoefficient = 0.7f;
    d.liftCoefficient = -0.3f;
    d.extraGravity = values->extraGravity;
    d.centreOfMass[0] = 0.0f;
    d.centreOfMass[1] = values->centreOfMassY;
    d.centreOfMass[2] = 0.0f;
    // After a switch from kind 5 to kind 3, rows 4 and 5 still hold the old wheels; this count of
    // 4 is what keeps them out of the description.
    d.wheelCount = values->wheelCount;
    // Rows beyond the wheel count keep what they held.
    for (int32_t i = 0; i < values->wheelCount; ++i) {
        const WheelValues& w = values->wheels[i];
        d.wheels[i] = VehicleWheelRow{
            w.radius,           w.width,          w.mass,    w.friction,      w.torqueRatio, w.handBrake,
            w.suspensionLength, w.springStrength, w.damping, {w.x, w.y, w.z}, w.steers,      w.axle};
    }
    d.brakeTorque = 3000.0f;
    d.maxTorque = values->maxTorque;
    d.maxRpm = 7500.0f;
    d.minRpm = 1000.0f;
    d.optimalRpm = 5500.0f;
    d.transmissionWheelRadius = values->transmissionWheelRadius;
    d.gearCount = 6;
    d.downshiftRpm = 3500.0f;
    d.upshiftRpm = 6500.0f;
    d.clutchDelay = 0.25f;
    d.reverseGearRatio = values->reverseGearRatio;
    // Only the two lowest gears differ by kind; kind 5 gets 3.5, 2.75, 2, 1.5, 1 and 0.75. The
    // length must agree with gearCount above.
    const float gears[6] = {values->firstGear, values->secondGear, 2.0f, 1.5f, 1.0f, 0.75f};
    std::copy(gears, gears + 6, d.gearRatios);
}

// Maps a kind without constants to 3, so 6 becomes 3 while 7 stays 7.
int32_t VehicleKindOrDefault(int32_t kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 7 ? kind : 3; }

// Answers from the kind alone, so it holds whatever VehicleKindData contains at the time.
int32_t VehicleWheelCount(int32_t kind) { return kind == 5 ? 6 : 4; }

// Each value is the kind's wheel radius plus 0.05: 1.15 gives 1.2 for kind 5, and 1 gives 1.05 for
// the others.
float WheelGroundClearance(int32_t kind) { return kind == 5 ? 1.2f : 1.05f; }

// Fills a local description from the current record and the shared settings, then copies it out
// whole, so nothing `out` held before survives. The record's chassis mass, friction and centre of
// mass, and the wheels' width, mass and axle, are not passed on here.
void BuildVehicleDesc(phys::Body* chassis, phys::VehicleDesc* out) {
    const VehicleKindRecord& d = VehicleKindData;
    phys::VehicleDesc desc;
    desc.chassis = chassis;
    // The low byte of the count is what is read; at most the kit's wheel rows.
    desc.wheelCount = std::min<int32_t>(d.wheelCount & 0xFF, phys::MAX_VEHICLE_WHEELS);
    for (int32_t i = 0; i < desc.wheelCount; ++i) {
        const VehicleWheelRow& row = d.wheels[i];
        phys::VehicleWheelDesc& w = desc.wheels[i];
        w.radius = row.radius;
        w.friction = row.friction;
        w.torqueRatio = row.torqueRatio;
        // Every wheel gets the same full brake torque from the record; it is not divided among
        // them.
        w.maxBrakeTorque = d.brakeTorque;
        w.handBrake = row.handBrake != 0;
        w.steers = row.steers != 0;
        w.hardpoint = Vec3{row.hardpoint[0], row.hardpoint[1], row.hardpoint[2]};
        w.suspensionLength = row.suspensionLength;
        w.springStrength = row.springStrength;
        w.damping = row.damping;
    }
    desc.deadZone = DEAD_ZONE;
    desc.slopeChangePoint = SLOPE_CHANGE_POINT;
    desc.initialSlope = INITIAL_SLOPE;
    desc.autoReverse = true;
    desc.maxSteeringAngle = MAX_STEERING_ANGLE;
    desc.maxSpeedFullSteering = MAX_SPEED_FULL_STEERING;
    desc.maxTorque = d.maxTorque;
    desc.minRpm = d.minRpm;
    desc.optimalRpm = d.optimalRpm;
    desc.maxRpm = d.maxRpm;
    desc.resistanceAtMin = RESISTANCE_AT_MIN;
    desc.resistanceAtOptimal = RESISTANCE_AT_OPTIMAL;
    desc.resistanceAtMax = RESISTANCE_AT_MAX;
    // At least one gear is kept so that the index gearCount - 1 below stays valid: a count of 0
    // becomes 1 and reads ratio 0.
    desc.gearCount = std::clamp<int32_t>(d.gearCount, 1, phys::MAX_VEHICLE_GEARS);
    std::copy(d.gearRatios, d.gearRatios + desc.gearCount, desc.gearRatios);
    desc.reverseRatio = d.reverseGearRatio;
    // Worked out from the top gear, 0.75 with all six gears, so the ratios must already have been
    // copied into the description.
    desc.primaryRatio = phys::PrimaryTransmissionRatio(d.topSpeed, d.transmissionWheelRadius, d.maxRpm,
                                                       desc.gearRatios[desc.gearCount - 1]);
    desc.downshiftRpm = d.downshiftRpm;
    desc.upshiftRpm = d.upshiftRpm;
    desc.clutchDelay = d.clutchDelay;
    desc.airDensity = AIR_DENSITY;
    desc.frontalArea = d.frontalArea;
    desc.dragCoefficient = d.dragCoefficient;
    desc.liftCoefficient = d.liftCoefficient;
    // Only y is set, so the extra pull stays vertical in the vector handed over.
    desc.extraGravity = Vec3{0.0f, d.extraGravity, 0.0f};
    desc.normalSpinDamping = NORMAL_SPIN_DAMPING;
    desc.collisionSpinDamping = COLLISION_SPIN_DAMPING;
    desc.collisionThreshold = COLLISION_THRESHOLD;
    desc.torqueRollFactor = TORQUE_ROLL_FACTOR;
    desc.torquePitchFactor = TORQUE_PITCH_FACTOR;
    desc.torqueYawFactor = TORQUE_YAW_FACTOR;
    desc.chassisUnitInertia = Vec3{CHASSIS_UNIT_INERTIA, CHASSIS_UNIT_INERTIA, CHASSIS_UNIT_INERTIA};
    desc.lowFrictionKey = LOW_FRICTION_PROPERTY;
    desc.markedFriction = LOW_FRICTION;
    *out = desc;
}
