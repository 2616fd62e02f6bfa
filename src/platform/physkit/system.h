// Systems: bodies joined by constraints (a ragdoll), added to and removed from a
// world as one. A system holds a reference to each of its bodies; while it is in a
// world the world holds a reference to the system.
#pragma once

#include "platform/physkit/body.h"
#include "platform/physkit/object.h"
#include "platform/physkit/types.h"

namespace phys {

class World;

// A joint that lets the child swing inside a cone around the twist axis, limits its
// tilt out of the plane normal to the plane axis, and limits the twist about the
// twist axis. Pivot and axes are in world space, taken from the bodies' poses when
// the joint is made. Angles are in radians; the plane and twist limits are kept
// symmetric, at the larger of their two magnitudes (the plane's no wider than the cone).
struct RagdollJointDesc {
    Vec3 pivot;
    Vec3 twistAxis{1.0f, 0.0f, 0.0f};
    Vec3 planeAxis{0.0f, 1.0f, 0.0f};
    float coneHalfAngle = 0.5f;
    float planeMin = -0.5f, planeMax = 0.5f;
    float twistMin = -0.1f, twistMax = 0.1f;
};

// A joint with its own lower and upper angle about each axis of a frame at the
// pivot: x is the twist axis, y the plane axis made square to it, z their cross
// product (x × y). The angles (radians) are those of the child relative to the
// parent, 0 as the bodies stand when the joint is made; the y range must lie
// inside -pi/2 .. pi/2. While the joint moves, a friction torque up to
// `frictionTorque` resists it (0: none). Pivot and axes are in world space.
struct AngularLimitJointDesc {
    Vec3 pivot;
    Vec3 twistAxis{1.0f, 0.0f, 0.0f};
    Vec3 planeAxis{0.0f, 1.0f, 0.0f};
    Vec3 minAngles{-0.1f, -0.5f, -0.5f};
    Vec3 maxAngles{0.1f, 0.5f, 0.5f};
    float frictionTorque = 0.0f;
};

// A hinge about one axis with limits on its angle (radians), in world space when made.
struct HingeJointDesc {
    Vec3 pivot;
    Vec3 axis{0.0f, 0.0f, 1.0f};
    float minAngle = 0.0f, maxAngle = 0.0f;
};

class System : public Object {
public:
    // Adds a body that is in no world and no other system; returns its index, or -1.
    virtual int AddBody(Body* body) = 0;
    // Joins two bodies of the system; false after reporting a bad index or axis.
    virtual bool AddRagdollJoint(int parent, int child, const RagdollJointDesc& desc) = 0;
    virtual bool AddHingeJoint(int bodyA, int bodyB, const HingeJointDesc& desc) = 0;
    virtual bool AddAngularLimitJoint(int parent, int child, const AngularLimitJointDesc& desc) = 0;

    virtual int BodyCount() const = 0;
    virtual Body* GetBody(int index) const = 0;  // null outside 0 .. BodyCount() - 1
    virtual int JointCount() const = 0;
    virtual World* GetWorld() const = 0;

    // Lets the system come to rest, even in a world without deactivation: once no
    // body's centre has moved farther than `distance` for `seconds` of simulated
    // time, its bodies stop moving and cost nothing to step until a moving body
    // touches one of them, an impulse, velocity or new place is given to one, or
    // the gravity changes. 0 seconds (the default) keeps the system always moving.
    // Set before the system enters a world.
    virtual void SetRestWhenStill(float distance, float seconds) = 0;
    virtual bool IsResting() const = 0;
};

System* CreateSystem();

}  // namespace phys
