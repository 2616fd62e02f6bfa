// Rigid bodies. CreateBody returns a new body holding one reference (the
// caller's), or null after reporting why. A body simulates only once it is added
// to a world; the world holds a reference of its own while it is in it.
#pragma once

#include <cstdint>

#include "platform/physkit/object.h"
#include "platform/physkit/shape.h"
#include "platform/physkit/types.h"

namespace phys {

class World;

enum class MotionType {
    Fixed,       // never moves; mass is ignored
    BoxInertia,  // dynamic, with the inertia of the shape's bounding box
};

struct BodyDesc {
    Shape* shape = nullptr;
    MotionType motion = MotionType::Fixed;
    float mass = 0.0f;  // for BoxInertia; must be above 0
    float friction = 0.5f;
    float restitution = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    Vec3 position;
    Quat rotation;
    // Where the mass centres, in body space (a moving body only). The body's
    // position stays the origin of its shape; a centre below it keeps a tall
    // vehicle on its wheels.
    Vec3 centreOfMass;
    // Collision filter: bodies whose filter infos share the same non-zero upper
    // 16 bits (their system group) never collide with each other.
    uint32_t filterInfo = 0;
    // Sweeps the body between substeps so a thin, fast body cannot pass through
    // thin ground in one substep: the sweep uses a sphere of the shape's smallest
    // half extent and starts once the body moves farther than that in a substep.
    bool continuousCollision = false;
};

class Body : public Object {
public:
    virtual MotionType Motion() const = 0;
    virtual Shape* GetShape() const = 0;
    virtual World* GetWorld() const = 0;  // null while not in a world
    virtual float Mass() const = 0;       // 0 for fixed bodies

    virtual Vec3 Position() const = 0;
    virtual Quat Rotation() const = 0;
    virtual void SetPosition(const Vec3& position) = 0;
    virtual void SetRotation(const Quat& rotation) = 0;

    virtual Vec3 LinearVelocity() const = 0;
    virtual Vec3 AngularVelocity() const = 0;
    virtual void SetLinearVelocity(const Vec3& velocity) = 0;
    virtual void SetAngularVelocity(const Vec3& velocity) = 0;
    // Velocity change = impulse / mass (linear) or inverse inertia * impulse (angular).
    virtual void ApplyLinearImpulse(const Vec3& impulse) = 0;
    virtual void ApplyAngularImpulse(const Vec3& impulse) = 0;

    virtual void Activate() = 0;
    virtual bool IsActive() const = 0;

    virtual float Friction() const = 0;
    virtual void SetFriction(float friction) = 0;
    virtual float Restitution() const = 0;
    virtual void SetRestitution(float restitution) = 0;
    virtual void SetDamping(float linear, float angular) = 0;
    virtual float LinearDamping() const = 0;
    virtual float AngularDamping() const = 0;

    virtual uint32_t FilterInfo() const = 0;
    virtual void SetFilterInfo(uint32_t filterInfo) = 0;

    // A few user properties per body, looked up by key (for example a surface
    // marker); setting a key again replaces its value. False when the table is full.
    virtual bool SetProperty(uint32_t key, uint64_t value) = 0;
    virtual bool GetProperty(uint32_t key, uint64_t* value) const = 0;
};

Body* CreateBody(const BodyDesc& desc);

}  // namespace phys
