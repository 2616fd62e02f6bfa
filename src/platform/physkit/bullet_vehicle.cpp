// Vehicles on Bullet's ray-cast vehicle, with our own driver input, engine,
// transmission, brakes, air drag and spin damper around it.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

namespace {

// 60 / 2π, about 9.55: one radian per second is 9.55 turns a minute. PrimaryTransmissionRatio
// divides by it and Drive multiplies by it, so the two agree on the top speed.
constexpr float RPM_PER_RADIAN_PER_SECOND = 60.0f / (2.0f * SIMD_PI);
constexpr float NEARLY_STOPPED = 1.0f;                  // m/s: below this a brake input backs up
// Bullet takes the travel in centimetres. Giving it the whole suspension length lets a wheel
// compress right up to its hardpoint: 0.3 m becomes 30 cm, so the length may run from 0 to 0.6 m.
constexpr float MAX_SUSPENSION_TRAVEL_FACTOR = 100.0f;  // centimetres per metre of suspension
constexpr float MAX_SUSPENSION_FORCE = 1e7f;

// Wheel rays hit solid bodies other than the chassis. Bullet casts one ray per
// wheel in wheel order; the bodies hit are kept so each wheel's grip can follow
// its ground.
struct WheelRaycaster : btVehicleRaycaster {
    btDynamicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    // Each wheel's ray starts this far above its hardpoint, so a wheel whose
    // suspension a hard landing pressed to the hardpoint still finds the ground
    // (as fully compressed) instead of losing it and dropping the chassis onto it.
    float lift[MAX_VEHICLE_WHEELS] = {};
    const btCollisionObject* hits[MAX_VEHICLE_WHEELS] = {};
    // Rays cast since updateVehicle last reset the count. It doubles as the index of the next
    // wheel, so it is only right while Bullet casts one ray per wheel, in order.
    int rays = 0;

    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* skip;
        Closest(const btVector3& from, const btVector3& to, const btCollisionObject* chassis)
            : ClosestRayResultCallback(from, to), skip(chassis) {
            // Phantoms join the world in the SensorTrigger group, so this mask keeps wheels from
            // standing on them.
            m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger;
            m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        // A ray past the last array slot is still cast, but without lift and without recording its
        // hit.
        const int wheel = rays++;
        if (wheel < MAX_VEHICLE_WHEELS) {
            // Cleared before the cast, so a wheel that misses does not keep the grip of the ground
            // it touched a step earlier.
            hits[wheel] = nullptr;
        }
        // A vehicle outside a world has nothing to cast against, and its wheels count as airborne.
        if (!world) {
            return nullptr;
        }
        const btVector3 along = to - from;
        const btScalar length = along.length();
        const btScalar above = wheel < MAX_VEHICLE_WHEELS && length > 0 ? lift[wheel] : 0;
        // Moves the start back against the ray's direction by the lift. The end stays put, so the
        // ray cast is length + above long.
        const btVector3 start = above > 0 ? from - along * (above / length) : from;
        Closest ray(start, to, chassis);
        world->rayTest(start, to, ray);
        const btRigidBody* body = ray.hasHit() ? btRigidBody::upcast(ray.m_collisionObject) : nullptr;
        // Ground must be a rigid body that pushes back; a hit on anything else leaves the wheel in
        // the air.
        if (!body || !body->hasContactResponse()) {
            return nullptr;
        }
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld =
            ray.m_hitNormalWorld.length2() > 0 ? ray.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
        // The fraction of the hardpoint's own ray; a hit above the hardpoint counts as 0.
        const btScalar fromHardpoint = ray.m_closestHitFraction * (length + above) - above;
        // With a ray of 0.8 m and a lift of 0.3 m, a hit at half of the 1.1 m cast lies 0.55 m
        // from the raised start. That is 0.25 m below the hardpoint, a fraction of 0.3125. A hit
        // at 0.2 gives -0.08 m and counts as 0.
        result.m_distFraction = length > 0 ? std::max(fromHardpoint, btScalar(0)) / length : 0;
        if (wheel < MAX_VEHICLE_WHEELS) {
            hits[wheel] = body;
        }
        // Bullet's vehicle takes a non-null result as ground contact.
        return const_cast<btRigidBody*>(body);
    }
};

// Hooks our own steps into Bullet's update. updateAction runs Drive first, then Bullet casts the
// wheel rays, works out the suspension and calls updateFriction, by which time the ground under
// each wheel is known. Both pointers are borrowed from the BulletVehicle that owns this object.
struct KitRaycastVehicle : btRaycastVehicle {
    BulletVehicle* owner;
    WheelRaycaster* raycaster;

    KitRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, WheelRaycaster* caster,
                      BulletVehicle* vehicle)
        : btRaycastVehicle(tuning, chassis, caster), owner(vehicle), raycaster(caster) {}

    void updateVehicle(btScalar step) override {
        // Without this reset the second step's rays would be numbered on from the first's and the
        // wheels would lose their own slots.
        raycaster->rays = 0;
        btRaycastVehicle::updateVehicle(step);
    }

    void updateFriction(btScalar step) override {
        for (int i = 0; i < getNumWheels() && i < MAX_VEHICLE_WHEELS; ++i) {
            // Set before Bullet's friction pass, which reads the slip as the limit of the wheel's
            // grip for this step.
            m_wheelInfo[i].m_frictionSlip = owner->WheelGrip(i, raycaster->hits[i]);
        }
        btRigidBody* chassis = getRigidBody();
        // Bullet's friction pass applies its impulses straight to the chassis velocity, so the
        // difference from this value is exactly the turn the grip caused.
        const btVector3 before = chassis->getAngularVelocity();
        btRaycastVehicle::updateFriction(step);
        owner->KeepGripTurn(before);
    }

    void updateAction(btCollisionWorld* world, btScalar step) override {
        // Engine force, brake and steering have to be set before Bullet's update, which uses them
        // in the same step.
        owner->Drive(step);
        btRaycastVehicle::updateAction(world, step);
    }
};

// Linear between the two points and held at the end values outside them. An empty or reversed
// range gives y1 and avoids a division by zero.
float Interpolate(float x, float x0, float y0, float x1, float y1) {
    if (x1 <= x0) {
        return y1;
    }
    const float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    return y0 + t * (y1 - y0);
}

// The analog driver input's response to one input of -1 .. 1.
float DriverResponse(const VehicleDesc& desc, float input) {
    const float size = std::fabs(input);
    // The dead zone only cuts: an input just past it gets its full value on the curve and is not
    // rescaled to start at 0.
    if (size <= desc.deadZone) {
        return 0.0f;
    }
    const float bend = desc.slopeChangePoint, slope = desc.initialSlope;
    float out = size * slope;
    // A bend at 1 or more leaves a single line and keeps the division by 1 - bend away from zero.
    if (bend < 1.0f && size > bend) {
        out = bend * slope + (size - bend) * (1.0f - bend * slope) / (1.0f - bend);
    }
    return std::copysign(std::clamp(out, 0.0f, 1.0f), input);
}

// The constructor and Drive rely on these checks: they index the wheel and gear arrays and divide
// by the wheel radius without testing again. The comparisons are written as !(a > b) so that a NaN
// fails them too. `why` is set only on refusal.
bool ValidDesc(const VehicleDesc& desc, const char** why) {
    const BulletBody* chassis = static_cast<const BulletBody*>(desc.chassis);
    if (!chassis || chassis->Motion() != MotionType::BoxInertia) {
        *why = "the chassis must be a moving body";
    } else if (chassis->m_system) {
        *why = "the chassis belongs to a system";
    } else if (desc.wheelCount < 1 || desc.wheelCount > MAX_VEHICLE_WHEELS) {
        *why = "the wheel count must be 1 to 6";
    } else if (desc.gearCount < 1 || desc.gearCount > MAX_VEHICLE_GEARS) {
        *why = "the gear count must be 1 to 8";
    } else if (!(desc.slopeChangePoint > 0.0f) || !(desc.initialSlope >= 0.0f) || !(desc.deadZone >= 0.0f)) {
        *why = "the driver input's slope or dead zone is out of range";
    } else if (!(desc.maxRpm > desc.minRpm) || !(desc.minRpm >= 0.0f) || !(desc.primaryRatio > 0.0f)) {
        *why = "the engine's rpm range or the primary ratio is empty";
    } else {
        for (int i = 0; i < desc.wheelCount; ++i) {
            const VehicleWheelDesc& w = desc.wheels[i];
            if (!(w.radius > 0.0f) || !(w.suspensionLength > 0.0f) || !IsFinite(w.hardpoint)) {
                *why = "a wheel has no radius, no suspension or a bad hardpoint";
                return false;
            }
        }
        return true;
    }
    return false;
}

}  // namespace

// The vehicle points at the raycaster. Declared second, it is destroyed first.
struct BulletVehicle::Parts {
    WheelRaycaster raycaster;
    std::unique_ptr<KitRaycastVehicle> vehicle;
};

// Picks the ratio at which the engine reaches maxRpm in top gear just at topSpeed, given in km/h.
// For 180 km/h, a 0.4 m wheel, 6000 rpm and a top gear of 1: 50 m/s is 125 rad/s at the wheel, the
// engine turns 628.3 rad/s, and the ratio is about 5.03.
float PrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRpm, float topGearRatio) {
    const float wheelSpeed = topSpeed / 3.6f / wheelRadius;  // rad/s at top speed
    if (!(wheelSpeed > 0.0f) || !(topGearRatio > 0.0f)) {
        Report("transmission ratio refused: top speed %g, wheel radius %g, top gear %g", topSpeed, wheelRadius,
               topGearRatio);
        // A neutral ratio, so the caller still gets a positive number that ValidDesc accepts.
        return 1.0f;
    }
    return maxRpm / RPM_PER_RADIAN_PER_SECOND / (wheelSpeed * topGearRatio);
}

Vehicle* CreateVehicle(const VehicleDesc& desc) {
    const char* why = "";
    if (!ValidDesc(desc, &why)) {
        Report("vehicle refused: %s", why);
        return nullptr;
    }
    return new BulletVehicle(desc);
}

BulletVehicle::BulletVehicle(const VehicleDesc& desc)
    : m_chassis(static_cast<BulletBody*>(desc.chassis)), m_desc(desc), m_parts(std::make_unique<Parts>()) {
    // Held until the destructor, because the Bullet vehicle works on this body's rigid body.
    m_chassis->AddReference();
    m_parts->raycaster.chassis = m_chassis->Rigid();
    btRaycastVehicle::btVehicleTuning tuning;
    m_parts->vehicle = std::make_unique<KitRaycastVehicle>(tuning, m_chassis->Rigid(), &m_parts->raycaster, this);
    KitRaycastVehicle& vehicle = *m_parts->vehicle;
    vehicle.setCoordinateSystem(2, 1, 0);  // right +z, up +y, forward +x
    for (int i = 0; i < desc.wheelCount; ++i) {
        const VehicleWheelDesc& w = desc.wheels[i];
        // One tuning object is refilled for each wheel; addWheel copies its values into the wheel.
        tuning.m_suspensionStiffness = w.springStrength;
        tuning.m_suspensionCompression = w.damping;
        tuning.m_suspensionDamping = w.damping;
        tuning.m_maxSuspensionTravelCm = w.suspensionLength * MAX_SUSPENSION_TRAVEL_FACTOR;
        tuning.m_frictionSlip = w.friction;
        tuning.m_maxSuspensionForce = MAX_SUSPENSION_FORCE;
        // Bullet's chassis frame sits at the centre of mass.
        const btVector3 hardpoint = ToBullet(w.hardpoint) - m_chassis->CentreOfMass();
        btWheelInfo& wheel = vehicle.addWheel(hardpoint, btVector3(0, -1, 0), btVector3(0, 0, 1), w.suspensionLength,
                                              w.radius, tuning, w.steers);
        // The whole roll of the grip's side forces; the torque factors take their share of it.
        wheel.m_rollInfluence = 1.0f;
        // One wheel radius of lift: a wheel still finds ground that has come up to a radius above
        // its hardpoint.
        m_parts->raycaster.lift[i] = w.radius;
    }
    const btVector3 unitInertia = ToBullet(desc.chassisUnitInertia);
    // The inertia is given per unit of mass: (0.5, 1, 0.8) on a 1000 kg chassis becomes (500,
    // 1000, 800). A zero vector keeps the inertia the body already has.
    if (unitInertia.length2() > 0) {
        btRigidBody& rigid = *m_chassis->Rigid();
        rigid.setMassProps(m_chassis->Mass(), unitInertia * m_chassis->Mass());
        // setMassProps changes only the local inertia; this brings the world-space tensor in line
        // with it.
        rigid.updateInertiaTensor();
    }
    // Puts the suspension at its rest length and then places the wheels, so WheelPose gives usable
    // poses before the first step.
    vehicle.resetSuspension();
    for (int i = 0; i < desc.wheelCount; ++i) {
        vehicle.updateWheelTransform(i, false);
    }
    m_rpm = desc.minRpm;
}

BulletVehicle::~BulletVehicle() {
    // The Bullet vehicle goes first: giving up the reference may destroy the chassis it points to.
    m_parts.reset();
    m_chassis->RemoveReference();
}

Body* BulletVehicle::Chassis() const { return m_chassis; }
World* BulletVehicle::GetWorld() const { return m_world; }

// The world calls this with its dynamics world when the vehicle is added and with null when it is
// detached.
void BulletVehicle::Attach(btDynamicsWorld* dynamics) { m_parts->raycaster.world = dynamics; }
btActionInterface* BulletVehicle::Action() { return m_parts->vehicle.get(); }

// Only stores the input; Drive shapes it with DriverResponse on each substep. The write mark
// matters only while the vehicle is in a world.
void BulletVehicle::SetDriverInput(float steering, float acceleration, bool handBrake, bool reverse) {
    if (m_world) {
        m_world->Marks().CheckWrite("driver input set without a write mark");
    }
    // clamp would let a NaN through to the steering and engine forces, so values that are not
    // finite become 0.
    m_steering = std::isfinite(steering) ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    m_acceleration = std::isfinite(acceleration) ? std::clamp(acceleration, -1.0f, 1.0f) : 0.0f;
    m_handBrake = handBrake;
    m_reverse = reverse;
}

// The wheel's own friction, unless the ground body carries the low-friction property; then
// markedFriction replaces it outright. No ground, or a key of 0, means the wheel's own value.
float BulletVehicle::WheelGrip(int wheel, const btCollisionObject* ground) const {
    const float grip = m_desc.wheels[wheel].friction;
    if (!ground || m_desc.lowFrictionKey == 0) {
        return grip;
    }
    const BulletBody* body = static_cast<const BulletBody*>(ground->getUserPointer());
    return body && body->GetProperty(m_desc.lowFrictionKey, nullptr) ? m_desc.markedFriction : grip;
}

// Runs once per substep, ahead of Bullet's own vehicle update. Bullet keeps steering, engine force
// and brake until they are set again, so each is written for every wheel each time, zeros
// included.
void BulletVehicle::Drive(float dt) {
    KitRaycastVehicle& vehicle = *m_parts->vehicle;
    btRigidBody& chassis = *m_chassis->Rigid();
    const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
    // The basis columns are the chassis axes in world space, +x forward and +y up, matching the
    // constructor's coordinate system.
    const btVector3 forward = basis.getColumn(0), up = basis.getColumn(1);
    const btVector3 velocity = chassis.getLinearVelocity();
    const float forwardSpeed = velocity.dot(forward);
    const float speed = velocity.length();

    const float steering = DriverResponse(m_desc, m_steering);
    const float acceleration = DriverResponse(m_desc, m_acceleration);

    // Steering, reduced above the speed for the full angle.
    float angle = steering * m_desc.maxSteeringAngle;
    // The angle falls off as one over the speed: at twice maxSpeedFullSteering half of it is left.
    if (speed > m_desc.maxSpeedFullSteering && speed > 0.0f) {
        angle *= m_desc.maxSpeedFullSteering / speed;
    }
    // Bullet turns a positive angle from +x towards -z.
    for (int i = 0; i < m_desc.wheelCount; ++i) {
        vehicle.setSteeringValue(m_desc.wheels[i].steers ? -angle : 0.0f, i);
    }

    // Driver input: drive or brake, forward or backing up.
    m_backing = m_reverse || (m_desc.autoReverse && acceleration > 0.0f && forwardSpeed < NEARLY_STOPPED);
    const float drive = m_backing ? std::max(acceleration, 0.0f) : std::max(-acceleration, 0.0f);
    const float brake = m_backing ? std::max(-acceleration, 0.0f) : std::max(acceleration, 0.0f);

    // Transmission: the driven wheels' spin gives the engine's rpm.
    const float ratio = (m_backing ? m_desc.reverseRatio : m_desc.gearRatios[m_gear]) * m_desc.primaryRatio;
    float spin = 0.0f, driven = 0.0f;
    for (int i = 0; i < m_desc.wheelCount; ++i) {
        if (m_desc.wheels[i].torqueRatio > 0.0f) {
            // Spin comes from the chassis' forward speed, not from the wheel's own rotation, so
            // slipping wheels do not raise the rpm.
            spin += std::fabs(forwardSpeed) / m_desc.wheels[i].radius;
            driven += 1.0f;
        }
    }
    const float wheelSpin = driven > 0.0f ? spin / driven : 0.0f;
    const float rawRpm = wheelSpin * ratio * RPM_PER_RADIAN_PER_SECOND;
    // Held at idle speed or above for the gear and resistance choices; the unclamped value is kept
    // for the limiter.
    m_rpm = std::clamp(rawRpm, m_desc.minRpm, m_desc.maxRpm);
    m_clutch = std::max(0.0f, m_clutch - dt);
    if (m_backing) {
        // Backing up uses its own ratio, and forward driving starts again from the lowest gear.
        m_gear = 0;
    } else if (m_clutch <= 0.0f) {
        // One gear per shift, and no other until the delay has run out, which keeps the box from
        // racing through the gears.
        if (m_rpm > m_desc.upshiftRpm && m_gear + 1 < m_desc.gearCount) {
            ++m_gear;
            m_clutch = m_desc.clutchDelay;
        } else if (m_rpm < m_desc.downshiftRpm && m_gear > 0) {
            --m_gear;
            m_clutch = m_desc.clutchDelay;
        }
    }

    // Engine: full torque less the resistance of the rpm; nothing past the top rpm
    // or while the clutch is out.
    const float resistance =
        m_rpm < m_desc.optimalRpm
            ? Interpolate(m_rpm, m_desc.minRpm, m_desc.resistanceAtMin, m_desc.optimalRpm, m_desc.resistanceAtOptimal)
            : Interpolate(m_rpm, m_desc.optimalRpm, m_desc.resistanceAtOptimal, m_desc.maxRpm, m_desc.resistanceAtMax);
    // The substep that shifts is cut too. A delay of 0.25 s at substeps of 0.1 s leaves 0.25,
    // 0.15, 0.05 and then 0, so three substeps pass without torque.
    const bool limited = rawRpm >= m_desc.maxRpm || m_clutch > 0.0f;
    // Resistance is a fraction of the torque: half input, 400 maximum and a resistance of 0.1 give
    // 0.5 * 400 * 0.9 = 180.
    const float torque = limited ? 0.0f : drive * m_desc.maxTorque * (1.0f - resistance);
    for (int i = 0; i < m_desc.wheelCount; ++i) {
        const VehicleWheelDesc& w = m_desc.wheels[i];
        // Torque at the wheel over its radius is the force at the ground: 180 * 8 * 0.5 / 0.4 =
        // 1800 for a total ratio of 8 and a wheel taking half.
        const float force = torque * ratio * w.torqueRatio / w.radius;
        vehicle.applyEngineForce(m_backing ? -force : force, i);
        float brakeTorque = brake * w.maxBrakeTorque;
        if (m_handBrake && w.handBrake) {
            // The hand brake replaces the pedal's share instead of adding to it, so the torque
            // stays within maxBrakeTorque.
            brakeTorque = w.maxBrakeTorque;
        }
        // Bullet takes the brake as the largest impulse per substep.
        vehicle.setBrake(brakeTorque / w.radius * dt, i);
    }

    // Air drag, lift and extra gravity, as impulses over the substep.
    const float pressure = 0.5f * m_desc.airDensity * m_desc.frontalArea * speed;
    btVector3 push = -velocity * (pressure * m_desc.dragCoefficient);
    push += up * (pressure * speed * m_desc.liftCoefficient);
    // An acceleration on top of the world's gravity, hence the mass.
    push += ToBullet(m_desc.extraGravity) * m_chassis->Mass();
    chassis.applyCentralImpulse(push * dt);

    // Spin damping, stronger while the chassis spins fast (after a hit).
    const btVector3 spinVelocity = chassis.getAngularVelocity();
    const float damping =
        spinVelocity.length() > m_desc.collisionThreshold ? m_desc.collisionSpinDamping : m_desc.normalSpinDamping;
    if (damping > 0.0f) {
        // Dividing instead of subtracting cannot reverse the spin, however long the substep: a
        // damping of 5 over 0.02 s divides by 1.1.
        chassis.setAngularVelocity(spinVelocity / (1.0f + damping * dt));
    }
}

// Scales only the turn that the wheels' grip added during updateFriction. Spin from collisions or
// earlier steps is in `before` and passes unchanged.
void BulletVehicle::KeepGripTurn(const btVector3& before) {
    btRigidBody& chassis = *m_chassis->Rigid();
    const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
    // The transpose of a rotation is its inverse, so this turns the change into the chassis frame,
    // where x is roll, y is yaw and z is pitch. A factor of 0 removes that part and 1 keeps it
    // whole.
    btVector3 turn = basis.transpose() * (chassis.getAngularVelocity() - before);
    turn *= btVector3(m_desc.torqueRollFactor, m_desc.torqueYawFactor, m_desc.torquePitchFactor);
    chassis.setAngularVelocity(before + basis * turn);
}

// The world pose from Bullet's last update of the wheel. Either pointer may be null; a bad index
// returns false and writes nothing.
bool BulletVehicle::WheelPose(int wheel, Vec3* position, Quat* rotation) const {
    if (wheel < 0 || wheel >= m_desc.wheelCount) {
        return false;
    }
    const btTransform& pose = m_parts->vehicle->getWheelInfo(wheel).m_worldTransform;
    if (position) {
        *position = FromBullet(pose.getOrigin());
    }
    if (rotation) {
        *rotation = FromBullet(pose.getRotation());
    }
    return true;
}

bool BulletVehicle::WheelInContact(int wheel) const {
    return wheel >= 0 && wheel < m_desc.wheelCount && m_parts->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

// Together with SetDriveState this saves and restores what Drive carries from step to step. The
// chassis' own motion is not included. Entries past the wheel count stay zero.
BulletVehicle::DriveState BulletVehicle::GetDriveState() const {
    DriveState state{};
    state.steering = m_steering;
    state.acceleration = m_acceleration;
    state.handBrake = m_handBrake;
    state.reverse = m_reverse;
    state.backing = m_backing;
    state.gear = m_gear;
    state.rpm = m_rpm;
    state.clutch = m_clutch;
    for (int i = 0; i < m_desc.wheelCount; ++i) {
        const btWheelInfo& wheel = m_parts->vehicle->getWheelInfo(i);
        state.wheelRotation[i] = wheel.m_rotation;
        // Bullet's rotation angle for a single step, not a rate per second.
        state.wheelSpin[i] = wheel.m_deltaRotation;
    }
    return state;
}

// Values are held to what this vehicle's description allows, since the state may come from one
// with fewer gears or another rpm range.
void BulletVehicle::SetDriveState(const DriveState& state) {
    m_steering = std::clamp(state.steering, -1.0f, 1.0f);
    m_acceleration = std::clamp(state.acceleration, -1.0f, 1.0f);
    m_handBrake = state.handBrake;
    m_reverse = state.reverse;
    m_backing = state.backing;
    // gearCount is at least 1 by ValidDesc, so the range is not empty and the index fits
    // gearRatios.
    m_gear = std::clamp(state.gear, 0, m_desc.gearCount - 1);
    m_rpm = std::clamp(state.rpm, m_desc.minRpm, m_desc.maxRpm);
    // Limited to one shift delay, so a restored state cannot hold the torque back for longer than
    // a gear change does.
    m_clutch = std::max(0.0f, std::min(state.clutch, m_desc.clutchDelay));
    for (int i = 0; i < m_desc.wheelCount; ++i) {
        btWheelInfo& wheel = m_parts->vehicle->getWheelInfo(i);
        wheel.m_rotation = state.wheelRotation[i];
        wheel.m_deltaRotation = state.wheelSpin[i];
    }
}

float BulletVehicle::SpeedMph() const { return m_chassis->Rigid()->getLinearVelocity().length() / 1609.3f * 3600.0f; }

}  // namespace phys
