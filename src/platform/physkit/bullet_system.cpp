// Systems of bodies and joints on Bullet's cone-twist and hinge constraints.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

namespace {

// The frame at `pivot` whose x axis is `primary` and whose y axis is `secondary`
// made square to it, seen from the body.
bool JointFrame(const btRigidBody& body, const btVector3& pivot, btVector3 primary, btVector3 secondary,
                btTransform* frame) {
    // Lengths are compared squared, so 1e-12 refuses an axis shorter than about 1e-6, which could
    // not be normalized reliably.
    if (primary.length2() < 1e-12f) {
        return false;
    }
    primary.normalize();
    // Takes away the part of secondary that lies along primary: with primary (1,0,0), a secondary
    // of (1,1,0) becomes (0,1,0). Primary must already be of unit length here. Parallel axes leave
    // almost nothing, which the next check refuses.
    secondary -= primary * primary.dot(secondary);
    if (secondary.length2() < 1e-8f) {
        return false;
    }
    secondary.normalize();
    const btVector3 third = primary.cross(secondary);
    // btMatrix3x3 takes its values row by row, so listing all x parts first puts the three axes
    // into the columns, and the basis turns joint axes into world axes.
    btMatrix3x3 basis(primary.x(), secondary.x(), third.x(), primary.y(), secondary.y(), third.y(), primary.z(),
                      secondary.z(), third.z());
    *frame = body.getWorldTransform().inverse() * btTransform(basis, pivot);
    return true;
}

}  // namespace

System* CreateSystem() { return new BulletSystem(); }

BulletSystem::~BulletSystem() {
    // The constraints hold references to the rigid bodies, so they go before any body can be
    // released.
    m_joints.clear();
    for (BulletBody* body : m_bodies) {
        // The back pointer is cleared first because giving up the reference may destroy the body.
        body->m_system = nullptr;
        body->RemoveReference();
    }
}

World* BulletSystem::GetWorld() const { return m_world; }

void BulletSystem::SetRestWhenStill(float distance, float seconds) {
    // The comparisons are written negated so that NaN fails them too; isfinite then turns away
    // infinity.
    if (m_world || !(distance >= 0.0f) || !(seconds >= 0.0f) || !std::isfinite(distance) || !std::isfinite(seconds)) {
        Report("system rest refused: distance %g, %g s%s", distance, seconds,
               m_world ? " while the system is in a world" : "");
        return;
    }
    m_restDistance = distance;
    m_restSeconds = seconds;
    // Dropping the watch makes the next WatchForRest take new places and zero the timer, so time
    // gathered under the old settings does not count.
    m_watching = false;
}

// True only if at least one body is not Fixed and all such bodies sleep. An empty system, or one
// of Fixed bodies alone, is not resting.
bool BulletSystem::IsResting() const {
    bool moving = false;
    for (BulletBody* body : m_bodies) {
        if (body->Motion() == MotionType::Fixed) {
            continue;
        }
        if (body->Rigid()->getActivationState() != ISLAND_SLEEPING) {
            return false;
        }
        moving = true;
    }
    return moving;
}

void BulletSystem::RestartWatch() {
    m_watchPlaces.resize(m_bodies.size());
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        // Places run parallel to m_bodies by index. Only the origin is kept, so turning on the
        // spot does not count as movement.
        m_watchPlaces[i] = m_bodies[i]->Rigid()->getWorldTransform().getOrigin();
    }
    m_stillSeconds = 0.0f;
    m_watching = true;
}

// Meant to be called once per substep. The call that starts a watch adds no time: with 1 s to wait
// and substeps of 0.25 s, the first call takes the places and the fourth after it puts the bodies
// to sleep.
void BulletSystem::WatchForRest(btScalar substep) {
    if (!MayRest() || m_bodies.empty()) {
        return;
    }
    // Woken bodies start a new watch; resting ones need none.
    if (IsResting()) {
        m_watching = false;
        return;
    }
    if (!m_watching) {
        RestartWatch();
        return;
    }
    // A place rather than a speed: limbs that only tremble about where they lie
    // still come to rest.
    const btScalar reach = m_restDistance * m_restDistance;
    // Drift is measured from where the watch began, not from the previous substep, so slow creep
    // adds up: at 0.01 per substep a distance of 0.05 is soon passed. One body out of reach
    // restarts the watch for the whole system.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        if ((m_bodies[i]->Rigid()->getWorldTransform().getOrigin() - m_watchPlaces[i]).length2() > reach) {
            RestartWatch();
            return;
        }
    }
    m_stillSeconds += substep;
    if (m_stillSeconds < m_restSeconds) {
        return;
    }
    // Bullet keeps a sleeping island still and wakes it when a moving body joins it.
    for (BulletBody* body : m_bodies) {
        if (body->Motion() == MotionType::Fixed) {
            continue;
        }
        // Velocities are cleared before sleep so that a body woken later does not carry on with
        // leftover motion.
        body->Rigid()->setLinearVelocity(btVector3(0, 0, 0));
        body->Rigid()->setAngularVelocity(btVector3(0, 0, 0));
        body->Rigid()->setActivationState(ISLAND_SLEEPING);
    }
    m_watching = false;
}

Body* BulletSystem::GetBody(int index) const { return index >= 0 && index < BodyCount() ? m_bodies[index] : nullptr; }

// Returns the index that the joint methods take, or -1 on refusal. The system holds a reference
// until its destructor, and a body can belong to one system at a time.
int BulletSystem::AddBody(Body* body) {
    BulletBody* rigid = static_cast<BulletBody*>(body);
    if (!rigid || rigid->m_world || rigid->m_system || m_world) {
        Report("system body refused: %s", !rigid            ? "no body"
                                          : m_world         ? "the system is in a world"
                                          : rigid->m_system ? "the body already belongs to a system"
                                                            : "the body is in a world");
        return -1;
    }
    rigid->AddReference();
    rigid->m_system = this;
    m_bodies.push_back(rigid);
    return BodyCount() - 1;
}

// Each joint method calls this before it indexes m_bodies; a body cannot be joined to itself.
bool BulletSystem::ValidPair(int a, int b, const char* what) const {
    if (m_world || a < 0 || b < 0 || a >= BodyCount() || b >= BodyCount() || a == b) {
        Report("%s refused: bodies %d and %d of %d%s", what, a, b, BodyCount(),
               m_world ? " while the system is in a world" : "");
        return false;
    }
    return true;
}

// The caller fills in only the description for its kind; the rest is set here. The poses are those
// at the moment of joining, which the joint's frames were built from.
void BulletSystem::Record(JointKind kind, int a, int b, const JointRecord& descs) {
    JointRecord record = descs;
    record.kind = kind;
    record.a = a;
    record.b = b;
    record.frameA = m_bodies[a]->Rigid()->getWorldTransform();
    record.frameB = m_bodies[b]->Rigid()->getWorldTransform();
    m_jointRecords.push_back(record);
}

bool BulletSystem::AddRagdollJoint(int parent, int child, const RagdollJointDesc& desc) {
    if (!ValidPair(parent, child, "ragdoll joint")) {
        return false;
    }
    btRigidBody& a = *m_bodies[parent]->Rigid();
    btRigidBody& b = *m_bodies[child]->Rigid();
    const btVector3 pivot = ToBullet(desc.pivot);
    btTransform frameA, frameB;
    // Both frames come from the same world pivot and axes, so the joint is at zero in the bodies'
    // present pose.
    if (!IsFinite(desc.pivot) || !JointFrame(a, pivot, ToBullet(desc.twistAxis), ToBullet(desc.planeAxis), &frameA) ||
        !JointFrame(b, pivot, ToBullet(desc.twistAxis), ToBullet(desc.planeAxis), &frameB) ||
        !(desc.coneHalfAngle >= 0.0f)) {
        Report("ragdoll joint refused: the twist and plane axes must be two different directions");
        return false;
    }
    // Bullet twists about the frame's x axis; its first swing turns x towards y,
    // which the plane limit bounds, its second towards z, which only the cone bounds.
    const float plane = std::min(desc.coneHalfAngle, std::max(std::fabs(desc.planeMin), std::fabs(desc.planeMax)));
    // These limits are symmetric, so the larger magnitude wins: a twist of -0.2 to 0.5 allows 0.5
    // both ways. The plane limit is also capped by the cone: -0.3 to 0.9 under a cone of 0.6 gives
    // 0.6.
    const float twist = std::max(std::fabs(desc.twistMin), std::fabs(desc.twistMax));
    auto joint = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
    joint->setLimit(plane, desc.coneHalfAngle, twist);
    m_joints.push_back(std::move(joint));
    JointRecord descs{};
    descs.ragdoll = desc;
    Record(JointKind::Ragdoll, parent, child, descs);
    return true;
}

bool BulletSystem::AddAngularLimitJoint(int parent, int child, const AngularLimitJointDesc& desc) {
    if (!ValidPair(parent, child, "angular limit joint")) {
        return false;
    }
    btRigidBody& a = *m_bodies[parent]->Rigid();
    btRigidBody& b = *m_bodies[child]->Rigid();
    const btVector3 pivot = ToBullet(desc.pivot);
    const btVector3 low = ToBullet(desc.minAngles), high = ToBullet(desc.maxAngles);
    constexpr float HALF_PI = SIMD_HALF_PI - 0.01f;
    btTransform frameA, frameB;
    // The y range must stay 0.01 rad short of a right angle on both sides, since the middle angle
    // of the three is the one that becomes singular there.
    if (!IsFinite(desc.pivot) || !IsFinite(desc.minAngles) || !IsFinite(desc.maxAngles) ||
        !JointFrame(a, pivot, ToBullet(desc.twistAxis), ToBullet(desc.planeAxis), &frameA) ||
        !JointFrame(b, pivot, ToBullet(desc.twistAxis), ToBullet(desc.planeAxis), &frameB) ||
        !(low.x() <= high.x() && low.y() <= high.y() && low.z() <= high.z()) || low.y() < -HALF_PI ||
        high.y() > HALF_PI || !(desc.frictionTorque >= 0.0f)) {
        Report("angular limit joint refused: bad axes, limits out of order or a plane range beyond a right angle");
        return false;
    }
    // Bullet's six-degree joint with the three linear axes locked; rotations are
    // measured x first, then y, then z, which keeps y away from its singularity.
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
    // Bullet measures the angles the other way round: its range is the mirror image.
    joint->setAngularLowerLimit(-high);
    // Negating swaps the ends as well: a range of -0.2 to 0.7 becomes -0.7 to 0.2, so lower stays
    // below upper.
    joint->setAngularUpperLimit(-low);
    // Friction is a motor that aims for zero speed with at most this torque. Axes 3 to 5 are the
    // rotations, 0 to 2 the locked linear ones.
    if (desc.frictionTorque > 0.0f) {
        for (int axis = 3; axis < 6; ++axis) {
            joint->enableMotor(axis, true);
            joint->setTargetVelocity(axis, 0.0f);
            joint->setMaxMotorForce(axis, desc.frictionTorque);
        }
    }
    m_joints.push_back(std::move(joint));
    JointRecord descs{};
    descs.angular = desc;
    Record(JointKind::AngularLimit, parent, child, descs);
    return true;
}

bool BulletSystem::AddHingeJoint(int bodyA, int bodyB, const HingeJointDesc& desc) {
    if (!ValidPair(bodyA, bodyB, "hinge joint")) {
        return false;
    }
    const btVector3 axis = ToBullet(desc.axis);
    if (!IsFinite(desc.pivot) || !IsFinite(desc.axis) || axis.length2() < 1e-12f || !(desc.minAngle <= desc.maxAngle)) {
        Report("hinge joint refused: no axis, or limits %g > %g", desc.minAngle, desc.maxAngle);
        return false;
    }
    btRigidBody& a = *m_bodies[bodyA]->Rigid();
    btRigidBody& b = *m_bodies[bodyB]->Rigid();
    // Bullet hinges about the frame's z axis; both frames start as one world frame,
    // so the hinge's angle is 0 as the bodies stand now.
    const btVector3 unit = axis.normalized();
    btVector3 across, up;
    // Any two directions square to the axis will do, because both bodies share them and only their
    // relative turn is measured.
    btPlaneSpace1(unit, across, up);
    const btTransform frame(
        btMatrix3x3(across.x(), up.x(), unit.x(), across.y(), up.y(), unit.y(), across.z(), up.z(), unit.z()),
        ToBullet(desc.pivot));
    auto joint = std::make_unique<btHingeConstraint>(a, b, a.getWorldTransform().inverse() * frame,
                                                     b.getWorldTransform().inverse() * frame, false);
    // Limits count from the present pose, so 0 to 1.5 lets the hinge turn one way only.
    joint->setLimit(desc.minAngle, desc.maxAngle);
    m_joints.push_back(std::move(joint));
    JointRecord descs{};
    descs.hinge = desc;
    Record(JointKind::Hinge, bodyA, bodyB, descs);
    return true;
}

}  // namespace phys
