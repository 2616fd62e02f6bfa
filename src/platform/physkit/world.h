// The physics world: gravity, a cube that bounds the simulation, and single-
// threaded steps cut into equal substeps.
//
// Access marks: anything that changes the world or a body in it is bracketed by
// MarkForWrite / UnmarkForWrite, pure reads by MarkForRead / UnmarkForRead. Marks
// nest on one thread; a change without a write mark, or a mark taken while another
// thread holds a conflicting one, is reported. Lock / Unlock take a recursive lock
// and the write mark together, for work that must also keep other threads out.
#pragma once

#include "platform/physkit/body.h"
#include "platform/physkit/object.h"
#include "platform/physkit/phantom.h"
#include "platform/physkit/system.h"
#include "platform/physkit/types.h"
#include "platform/physkit/vehicle.h"

namespace phys {

constexpr int MAX_SOLVER_ITERATIONS = 1000;

struct WorldDesc {
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    // Half the side of the cube centred on the origin. A moving body whose bounding
    // box leaves the cube is removed from the world during the step.
    float halfSize = 2048.0f;
    // Longest substep; a step is cut into the fewest equal substeps not longer.
    float maxSubstep = 1.0f / 60.0f;
    // When false no body ever goes to sleep.
    bool deactivation = false;
    // Passes of the constraint and contact solver per substep; more keep light,
    // jointed bodies (ragdolls) from being pressed through the ground.
    int solverIterations = 10;
};

struct RayHit {
    Body* body = nullptr;
    Vec3 position;
    Vec3 normal;
    float fraction = 1.0f;  // 0 at the start of the ray, 1 at its end
};

// Called when the world removes a body by itself (it left the cube), before the
// world drops its reference, so holders can forget the body. A system leaves the
// world whole when one of its bodies leaves the cube.
using BodyRemovedFn = void (*)(void* user, Body* body);
using SystemRemovedFn = void (*)(void* user, System* system);

class World : public Object {
public:
    virtual void SetGravity(const Vec3& gravity) = 0;
    virtual Vec3 Gravity() const = 0;

    // Adding a body already in a world, or removing one that is not in this
    // world, is reported and changes nothing; the result says whether it happened.
    virtual bool AddBody(Body* body) = 0;
    virtual bool RemoveBody(Body* body) = 0;
    virtual bool AddPhantom(Phantom* phantom) = 0;
    virtual bool RemovePhantom(Phantom* phantom) = 0;
    // A system's bodies and joints enter and leave the world together; its bodies
    // cannot be added or removed one by one.
    virtual bool AddSystem(System* system) = 0;
    virtual bool RemoveSystem(System* system) = 0;
    // A vehicle acts on its chassis each substep; its chassis must be in this world.
    // A vehicle leaves the world with its chassis.
    virtual bool AddVehicle(Vehicle* vehicle) = 0;
    virtual bool RemoveVehicle(Vehicle* vehicle) = 0;
    virtual int VehicleCount() const = 0;
    // Removes every body, system, vehicle and phantom.
    virtual void RemoveAll() = 0;
    // Bodies added one by one (not those of systems).
    virtual int BodyCount() const = 0;
    virtual int SystemCount() const = 0;
    virtual int PhantomCount() const = 0;
    // The bodies added one by one, the systems and the vehicles in the order they
    // joined the world; null outside 0 .. count - 1.
    virtual Body* GetBody(int index) const = 0;
    virtual System* GetSystem(int index) const = 0;
    virtual Vehicle* GetVehicle(int index) const = 0;

    virtual void SetBodyRemovedCallback(BodyRemovedFn callback, void* user) = 0;
    virtual void SetSystemRemovedCallback(SystemRemovedFn callback, void* user) = 0;

    // Advances the world by dt seconds (dt above 0), in equal substeps.
    virtual void Step(float dt) = 0;
    virtual int LastSubstepCount() const = 0;

    // Closest body hit by the segment from -> to; false when nothing is hit.
    virtual bool CastRay(const Vec3& from, const Vec3& to, RayHit* hit) const = 0;

    // Sends the outline of every body's shape to fn.
    virtual void DrawDebugLines(DebugLineFn fn, void* user) const = 0;
    // Sends the outline of one body's shape, at the body's pose, to fn in the
    // given ARGB colour; a body that is not in this world sends nothing.
    virtual void DrawBodyDebugLines(const Body* body, uint32_t colour, DebugLineFn fn, void* user) const = 0;

    virtual void MarkForRead() = 0;
    virtual void UnmarkForRead() = 0;
    virtual void MarkForWrite() = 0;
    virtual void UnmarkForWrite() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // True while the calling thread holds the write mark.
    virtual bool IsMarkedForWrite() const = 0;
    // Number of changes made without the write mark since the world was made.
    virtual int AccessViolationCount() const = 0;
};

// The number of equal substeps, none longer than maxSubstep, that make up dt.
int SubstepCount(float dt, float maxSubstep);

World* CreateWorld(const WorldDesc& desc);

}  // namespace phys
