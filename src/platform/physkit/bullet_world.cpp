// The world on Bullet's discrete dynamics world, stepped on the calling thread.
#include <algorithm>
#include <cmath>
#include <iterator>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

namespace {

// Bodies whose filter infos share a non-zero system group (upper 16 bits) do not
// collide; everything else follows Bullet's group and mask test.
struct SystemGroupFilter : btOverlapFilterCallback {
    // Setting a filter callback replaces Bullet's default test, so the group and mask check has to
    // be repeated here before the system groups are looked at.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
            return false;
        }
        const btRigidBody* ra = btRigidBody::upcast(static_cast<btCollisionObject*>(a->m_clientObject));
        const btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(b->m_clientObject));
        // Ghost objects are not rigid bodies and carry no filter info here; the mask test alone
        // decides for them.
        if (!ra || !rb) {
            return true;
        }
        // The user index holds the filter info. It is made unsigned so that the shift fills with
        // zeros even when the top bit is set.
        const uint32_t fa = static_cast<uint32_t>(ra->getUserIndex());
        const uint32_t fb = static_cast<uint32_t>(rb->getUserIndex());
        // Infos 0x00030001 and 0x00030002 share group 3 and do not collide; 0x00030001 and
        // 0x00040001 do, and so do two bodies of group 0.
        return (fa >> 16) == 0 || (fa >> 16) != (fb >> 16);
    }
};

// Passes Bullet's debug lines on to a plain function. Each draw call makes its own on the stack,
// so it must be taken off the dynamics world before that call returns.
struct LineForwarder : btIDebugDraw {
    DebugLineFn fn;
    void* user;
    int mode = DBG_DrawWireframe;

    // Rounds to the nearest step, so 0.5 becomes 128. Values outside 0 .. 1 are cut off, otherwise
    // they would spill into the neighbouring colour's bits.
    static uint32_t Channel(btScalar c) {
        if (c >= 1.0f) return 255;
        if (c <= 0.0f) return 0;
        return static_cast<uint32_t>(c * 255.0f + 0.5f);
    }
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override {
        const uint32_t argb = 0xFF000000u | Channel(colour.x()) << 16 | Channel(colour.y()) << 8 | Channel(colour.z());
        fn(user, FromBullet(from), FromBullet(to), argb);
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* text) override { Report("%s", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int debugMode) override { mode = debugMode; }
    int getDebugMode() const override { return mode; }
};

}  // namespace

int SubstepCount(float dt, float maxSubstep) {
    constexpr int MAX_SUBSTEPS = 1000;
    // Also catches NaN, for which both comparisons are false.
    if (!(dt > 0.0f) || !(maxSubstep > 0.0f)) {
        return 1;
    }
    // A small allowance keeps 1/15 s at four substeps of 1/60 s despite rounding.
    const double count = std::ceil(static_cast<double>(dt) / maxSubstep - 1e-3);
    // Compared as a double, before the conversion, because a huge quotient would not fit an int.
    if (count > MAX_SUBSTEPS) {
        Report("step of %g s cut into %d substeps, each longer than %g s", dt, MAX_SUBSTEPS, maxSubstep);
        return MAX_SUBSTEPS;
    }
    // A dt under a thousandth of maxSubstep rounds up to 0 after the allowance, and Step divides
    // by the count.
    return std::max(1, static_cast<int>(count));
}

// Returns null after a report when the description is unusable. The negated comparisons refuse a
// NaN size or substep as well.
World* CreateWorld(const WorldDesc& desc) {
    if (!IsFinite(desc.gravity) || !(desc.halfSize > 0.0f) || !(desc.maxSubstep > 0.0f) || desc.solverIterations < 1 ||
        desc.solverIterations > MAX_SOLVER_ITERATIONS) {
        Report("world refused: half size %g, longest substep %g, %d solver passes", desc.halfSize, desc.maxSubstep,
               desc.solverIterations);
        return nullptr;
    }
    return new BulletWorld(desc);
}

BulletWorld::BulletWorld(const WorldDesc& desc) : m_desc(desc) {
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_filter = std::make_unique<SystemGroupFilter>();
    m_ghostPairs = std::make_unique<btGhostPairCallback>();
    // Must be in place before the first body is added, since pairs are filtered as they are
    // formed.
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    // Bullet fills a ghost object's list of overlapping objects only through this callback;
    // phantoms would find nothing without it.
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_ghostPairs.get());
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The dynamics world keeps plain pointers to the dispatcher, broadphase, solver and
    // configuration, so all four must outlive it.
    m_dynamics = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                           m_configuration.get());
    m_dynamics->setGravity(ToBullet(desc.gravity));
    m_dynamics->getSolverInfo().m_numIterations = desc.solverIterations;
    // Fixed and resting bodies keep their boxes; placing one by hand refreshes it.
    m_dynamics->setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() {
    // Destruction needs no write mark: nothing else can hold the world any more.
    m_marks.MarkForWrite();
    // Objects that others still hold references to outlive the world, and detaching them clears
    // their pointer to it.
    RemoveAll();
    m_marks.UnmarkForWrite();
    // Dropped by hand so that it goes before the parts it points to, whatever the order of the
    // members.
    m_dynamics.reset();
}

void BulletWorld::SetGravity(const Vec3& gravity) {
    if (!IsFinite(gravity)) {
        Report("gravity refused: not a number");
        return;
    }
    m_marks.CheckWrite("gravity set without a write mark");
    // Resting systems lie still under the old pull only; Bullet gives the new one
    // to moving bodies alone, so they wake first.
    for (BulletSystem* system : m_systems) {
        for (BulletBody* body : system->m_bodies) {
            body->WakeIfResting();
        }
    }
    m_dynamics->setGravity(ToBullet(gravity));
}

Vec3 BulletWorld::Gravity() const { return FromBullet(m_dynamics->getGravity()); }

// For single bodies; those of a system enter through AddSystem. On success the world takes one
// reference, given back when the body is removed by any route.
bool BulletWorld::AddBody(Body* body) {
    BulletBody* rigid = static_cast<BulletBody*>(body);
    if (!rigid) {
        Report("no body to add");
        return false;
    }
    if (rigid->m_world || rigid->m_system) {
        Report(rigid->m_system ? "body refused: it belongs to a system" : "body added twice: it is already in a world");
        return false;
    }
    m_marks.CheckWrite("body added without a write mark");
    // With deactivation off, moving bodies are kept from falling asleep. Fixed ones do not need
    // it.
    if (!m_desc.deactivation && rigid->Motion() != MotionType::Fixed) {
        rigid->Rigid()->setActivationState(DISABLE_DEACTIVATION);
    }
    m_dynamics->addRigidBody(rigid->Rigid());
    rigid->m_world = this;
    rigid->AddReference();
    m_bodies.push_back(rigid);
    return true;
}

// Undoes AddBody except for the reference. Callers drop that afterwards, so the body is still
// alive while they report it or call back.
void BulletWorld::Detach(BulletBody* body) {
    // A vehicle needs its chassis in the world, so the vehicles on this body leave before it does.
    DetachVehiclesOn(body);
    m_dynamics->removeRigidBody(body->Rigid());
    body->m_world = nullptr;
    // From the back: emptying the world takes the newest first, so a world of
    // many thousand static bodies empties in linear time.
    const auto at = std::find(m_bodies.rbegin(), m_bodies.rend(), body);
    // A reverse iterator's base() points one element past the one it names. Stepping on by one
    // first makes base() the found element itself.
    m_bodies.erase(std::next(at).base());
}

// Also takes out the vehicles that use the body as their chassis. Bodies of a system are refused,
// because they leave only with the whole system.
bool BulletWorld::RemoveBody(Body* body) {
    BulletBody* rigid = static_cast<BulletBody*>(body);
    if (!rigid || rigid->m_world != this || rigid->m_system) {
        Report(rigid && rigid->m_system ? "body removal refused: it belongs to a system"
                                        : "body removed that is not in this world");
        return false;
    }
    m_marks.CheckWrite("body removed without a write mark");
    Detach(rigid);
    // Comes last, since this may be the final reference.
    rigid->RemoveReference();
    return true;
}

bool BulletWorld::AddPhantom(Phantom* phantom) {
    BulletPhantom* ghost = static_cast<BulletPhantom*>(phantom);
    if (!ghost) {
        Report("no phantom to add");
        return false;
    }
    if (ghost->m_world) {
        Report("phantom added twice: it is already in a world");
        return false;
    }
    m_marks.CheckWrite("phantom added without a write mark");
    // Phantoms are in the SensorTrigger group and their mask leaves it out, so they meet bodies
    // but not each other. The ray casts skip them by the same group.
    m_dynamics->addCollisionObject(ghost->Ghost(), btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
    ghost->m_world = this;
    ghost->AddReference();
    m_phantoms.push_back(ghost);
    return true;
}

bool BulletWorld::RemovePhantom(Phantom* phantom) {
    BulletPhantom* ghost = static_cast<BulletPhantom*>(phantom);
    if (!ghost || ghost->m_world != this) {
        Report("phantom removed that is not in this world");
        return false;
    }
    m_marks.CheckWrite("phantom removed without a write mark");
    DetachPhantom(ghost);
    ghost->RemoveReference();
    return true;
}

// Expects a phantom of this world: the erase needs find to succeed, which the callers make sure
// of. The reference is left to them.
void BulletWorld::DetachPhantom(BulletPhantom* phantom) {
    m_dynamics->removeCollisionObject(phantom->Ghost());
    phantom->m_world = nullptr;
    m_phantoms.erase(std::find(m_phantoms.begin(), m_phantoms.end(), phantom));
}

bool BulletWorld::AddSystem(System* system) {
    BulletSystem* group = static_cast<BulletSystem*>(system);
    if (!group || group->m_world) {
        Report(group ? "system added twice: it is already in a world" : "no system to add");
        return false;
    }
    m_marks.CheckWrite("system added without a write mark");
    for (BulletBody* body : group->m_bodies) {
        if (group->MayRest() && body->Motion() != MotionType::Fixed) {
            // Bullet's own test of speeds never passes: only the system's rest watch
            // puts these bodies to sleep.
            body->Rigid()->setSleepingThresholds(0.0f, 0.0f);
            // setActivationState does not leave DISABLE_DEACTIVATION once a body has it; the
            // forced call does, so the rest watch can put the body to sleep.
            body->Rigid()->forceActivationState(ACTIVE_TAG);
        } else if (!m_desc.deactivation && body->Motion() != MotionType::Fixed) {
            body->Rigid()->setActivationState(DISABLE_DEACTIVATION);
        }
        m_dynamics->addRigidBody(body->Rigid());
        // The bodies know their world but are not put into m_bodies. GetBody does not list them,
        // and the cube check handles them through their system.
        body->m_world = this;
    }
    for (const auto& joint : group->m_joints) {
        // False leaves collisions between jointed bodies on, so the filter groups decide whether
        // they touch.
        m_dynamics->addConstraint(joint.get(), false);
    }
    group->m_world = this;
    group->AddReference();
    m_systems.push_back(group);
    return true;
}

// Joints go before the bodies they connect, so the world holds no joint to a body that has left.
// As with Detach, the caller drops the reference.
void BulletWorld::DetachSystem(BulletSystem* system) {
    for (const auto& joint : system->m_joints) {
        m_dynamics->removeConstraint(joint.get());
    }
    for (BulletBody* body : system->m_bodies) {
        m_dynamics->removeRigidBody(body->Rigid());
        body->m_world = nullptr;
    }
    system->m_world = nullptr;
    m_systems.erase(std::find(m_systems.begin(), m_systems.end(), system));
}

bool BulletWorld::RemoveSystem(System* system) {
    BulletSystem* group = static_cast<BulletSystem*>(system);
    if (!group || group->m_world != this) {
        Report("system removed that is not in this world");
        return false;
    }
    m_marks.CheckWrite("system removed without a write mark");
    DetachSystem(group);
    group->RemoveReference();
    return true;
}

// The chassis must already be in this same world. The world then holds a reference to the vehicle,
// and the vehicle has held its own to the chassis since it was made.
bool BulletWorld::AddVehicle(Vehicle* vehicle) {
    BulletVehicle* car = static_cast<BulletVehicle*>(vehicle);
    if (!car || car->m_world || car->m_chassis->m_world != this) {
        Report("vehicle refused: %s", !car           ? "no vehicle"
                                      : car->m_world ? "it is already in a world"
                                                     : "its chassis is not in this world");
        return false;
    }
    m_marks.CheckWrite("vehicle added without a write mark");
    // A sleeping chassis would not move under the impulses from Drive, so it is kept awake while
    // it is driven.
    car->m_chassis->Rigid()->setActivationState(DISABLE_DEACTIVATION);
    // Gives the wheel rays a world to cast into, before the first action call needs it.
    car->Attach(m_dynamics.get());
    // From here on Bullet calls the vehicle's updateAction, and through it Drive, in each
    // simulation step.
    m_dynamics->addAction(car->Action());
    car->m_world = this;
    car->AddReference();
    m_vehicles.push_back(car);
    return true;
}

void BulletWorld::DetachVehicle(BulletVehicle* vehicle) {
    m_dynamics->removeAction(vehicle->Action());
    // From now on the wheel rays find nothing instead of reaching into a world the vehicle has
    // left.
    vehicle->Attach(nullptr);
    vehicle->m_world = nullptr;
    m_vehicles.erase(std::find(m_vehicles.begin(), m_vehicles.end(), vehicle));
}

// Several vehicles may share one chassis. Dropping the last reference to a vehicle also drops its
// reference to the chassis, which the world's own reference still keeps alive here.
void BulletWorld::DetachVehiclesOn(BulletBody* chassis) {
    // Runs from the back because DetachVehicle erases the entry; only entries already visited move
    // up. The test before the decrement keeps the unsigned index from wrapping below 0.
    for (size_t i = m_vehicles.size(); i-- > 0;) {
        BulletVehicle* vehicle = m_vehicles[i];
        if (vehicle->m_chassis == chassis) {
            DetachVehicle(vehicle);
            vehicle->RemoveReference();
        }
    }
}

bool BulletWorld::RemoveVehicle(Vehicle* vehicle) {
    BulletVehicle* car = static_cast<BulletVehicle*>(vehicle);
    if (!car || car->m_world != this) {
        Report("vehicle removed that is not in this world");
        return false;
    }
    m_marks.CheckWrite("vehicle removed without a write mark");
    DetachVehicle(car);
    car->RemoveReference();
    return true;
}

// Counts single bodies only. An index out of range gives null, and removing a body shifts the ones
// after it.
Body* BulletWorld::GetBody(int index) const { return index >= 0 && index < BodyCount() ? m_bodies[index] : nullptr; }

System* BulletWorld::GetSystem(int index) const {
    return index >= 0 && index < SystemCount() ? m_systems[index] : nullptr;
}

Vehicle* BulletWorld::GetVehicle(int index) const {
    return index >= 0 && index < VehicleCount() ? m_vehicles[index] : nullptr;
}

// Called for systems that leave the cube, not for RemoveSystem or RemoveAll. `user` is handed back
// unchanged, and a null callback turns the notice off.
void BulletWorld::SetSystemRemovedCallback(SystemRemovedFn callback, void* user) {
    m_systemRemovedCallback = callback;
    m_systemRemovedUser = user;
}

// Vehicles go first, ahead of their chassis. Each loop takes the last entry and ends because
// detaching erases it. The removal callbacks are not called.
void BulletWorld::RemoveAll() {
    m_marks.CheckWrite("world emptied without a write mark");
    while (!m_vehicles.empty()) {
        BulletVehicle* vehicle = m_vehicles.back();
        DetachVehicle(vehicle);
        vehicle->RemoveReference();
    }
    while (!m_bodies.empty()) {
        BulletBody* body = m_bodies.back();
        Detach(body);
        body->RemoveReference();
    }
    while (!m_systems.empty()) {
        BulletSystem* system = m_systems.back();
        DetachSystem(system);
        system->RemoveReference();
    }
    while (!m_phantoms.empty()) {
        BulletPhantom* ghost = m_phantoms.back();
        DetachPhantom(ghost);
        ghost->RemoveReference();
    }
}

void BulletWorld::SetBodyRemovedCallback(BodyRemovedFn callback, void* user) {
    m_removedCallback = callback;
    m_removedUser = user;
}

// Tests the bounding box, not the centre: with a half size of 500, a body reaching x = 500.2 is
// already outside. Fixed bodies are exempt, so ground may extend past the cube.
bool BulletWorld::IsOutsideCube(BulletBody* body) const {
    if (body->Motion() == MotionType::Fixed) {
        return false;
    }
    const btScalar half = m_desc.halfSize;
    btVector3 low, high;
    body->Rigid()->getAabb(low, high);
    return low.x() < -half || low.y() < -half || low.z() < -half || high.x() > half || high.y() > half ||
           high.z() > half;
}

void BulletWorld::RemoveBodiesOutsideCube() {
    // Collected first, because Detach erases from m_bodies and would upset a loop over it.
    std::vector<BulletBody*> leaving;
    for (BulletBody* body : m_bodies) {
        if (IsOutsideCube(body)) {
            leaving.push_back(body);
        }
    }
    for (BulletBody* body : leaving) {
        const Vec3 at = body->Position();
        Report("body left the world at (%.1f, %.1f, %.1f) and was removed", at.x, at.y, at.z);
        Detach(body);
        if (m_removedCallback) {
            // By now the body is out of the world, but the world's reference keeps it valid until
            // the callback returns.
            m_removedCallback(m_removedUser, body);
        }
        body->RemoveReference();
    }
    std::vector<BulletSystem*> leavingSystems;
    for (BulletSystem* system : m_systems) {
        // One body outside is enough to take the whole system out, since its bodies and joints
        // only leave together.
        if (std::any_of(system->m_bodies.begin(), system->m_bodies.end(),
                        [this](BulletBody* body) { return IsOutsideCube(body); })) {
            leavingSystems.push_back(system);
        }
    }
    for (BulletSystem* system : leavingSystems) {
        Report("a system of %d bodies left the world and was removed", system->BodyCount());
        DetachSystem(system);
        if (m_systemRemovedCallback) {
            m_systemRemovedCallback(m_systemRemovedUser, system);
        }
        system->RemoveReference();
    }
}

// Cuts dt into equal substeps, each a full round of simulation, cube check and rest watch. A dt
// that is zero, negative or not finite is refused and leaves the world as it was.
void BulletWorld::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Report("step of %g s refused", dt);
        return;
    }
    const int substeps = SubstepCount(dt, m_desc.maxSubstep);
    const btScalar length = dt / substeps;
    for (int i = 0; i < substeps; ++i) {
        // No fixed step: Bullet advances by exactly `length`.
        m_dynamics->stepSimulation(length, 0);
        // Done after each substep, so a body that has left does not take part in the next one. It
        // comes before the rest watch, which then sees only the systems that stay.
        RemoveBodiesOutsideCube();
        for (BulletSystem* system : m_systems) {
            system->WatchForRest(length);
        }
    }
    m_lastSubsteps = substeps;
}

// Finds the nearest rigid body on the segment. `hit` may be null when only yes or no matters, and
// it is left untouched when nothing is hit.
bool BulletWorld::CastRay(const Vec3& from, const Vec3& to, RayHit* hit) const {
    if (!IsFinite(from) || !IsFinite(to)) {
        Report("ray refused: not a number");
        return false;
    }
    const btVector3 a = ToBullet(from), b = ToBullet(to);
    btCollisionWorld::ClosestRayResultCallback result(a, b);
    // Leaves out phantoms, as the wheel rays do.
    result.m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger;
    // The exact convex cast: the default one misses by up to a tenth of a unit on large boxes.
    result.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_dynamics->rayTest(a, b, result);
    const btRigidBody* rigid = result.hasHit() ? btRigidBody::upcast(result.m_collisionObject) : nullptr;
    if (!rigid) {
        return false;
    }
    if (hit) {
        hit->body = static_cast<BulletBody*>(rigid->getUserPointer());
        hit->position = FromBullet(result.m_hitPointWorld);
        hit->normal = FromBullet(result.m_hitNormalWorld);
        // The share of the way from `from` to `to`: 0.25 on a ray of 8 m is a hit after 2 m.
        hit->fraction = result.m_closestHitFraction;
    }
    return true;
}

void BulletWorld::DrawDebugLines(DebugLineFn fn, void* user) const {
    if (!fn) {
        return;
    }
    LineForwarder forwarder;
    forwarder.fn = fn;
    forwarder.user = user;
    m_dynamics->setDebugDrawer(&forwarder);
    m_dynamics->debugDrawWorld();
    // The forwarder is a local, so the world must not keep its address after this call.
    m_dynamics->setDebugDrawer(nullptr);
}

void BulletWorld::DrawBodyDebugLines(const Body* body, uint32_t colour, DebugLineFn fn, void* user) const {
    // A body that is in no world, or in another one, is skipped without a report.
    if (!fn || !body || body->GetWorld() != this) {
        return;
    }
    btRigidBody* rigid = const_cast<BulletBody*>(static_cast<const BulletBody*>(body))->Rigid();
    LineForwarder forwarder;
    forwarder.fn = fn;
    forwarder.user = user;
    // Unpacks red, green and blue to 0 .. 1: 0xFF8000 becomes about (1, 0.502, 0). The top byte is
    // ignored, as the forwarder makes each line opaque.
    const btVector3 rgb((colour >> 16 & 0xFF) / 255.0f, (colour >> 8 & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f);
    m_dynamics->setDebugDrawer(&forwarder);
    // Draws this body's shape alone, at its current transform.
    m_dynamics->debugDrawObject(rigid->getWorldTransform(), rigid->getCollisionShape(), rgb);
    m_dynamics->setDebugDrawer(nullptr);
}

}  // namespace phys
