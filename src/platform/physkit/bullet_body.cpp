// Rigid bodies on Bullet's btRigidBody.
#include <algorithm>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

// Checks the shape, placement and mass first, so the constructor gets usable values and a refusal
// allocates nothing. A fixed body skips the mass checks and keeps mass 0, which Bullet treats as
// static.
Body* CreateBody(const BodyDesc& desc) {
    BulletShape* shape = static_cast<BulletShape*>(desc.shape);
    if (!shape) {
        Report("body refused: no shape");
        return nullptr;
    }
    if (!IsFinite(desc.position) || !IsFinite(desc.centreOfMass) ||
        !(std::isfinite(desc.rotation.x) && std::isfinite(desc.rotation.y) && std::isfinite(desc.rotation.z) &&
          std::isfinite(desc.rotation.w))) {
        Report("body refused: position or rotation is not a number");
        return nullptr;
    }
    float mass = 0.0f;
    btVector3 inertia(0, 0, 0);
    if (desc.motion == MotionType::BoxInertia) {
        // The negated comparison refuses NaN along with zero and negative masses; the second test
        // refuses infinity.
        if (!(desc.mass > 0.0f) || !std::isfinite(desc.mass)) {
            Report("body refused: a moving body needs a mass above 0 (got %g)", desc.mass);
            return nullptr;
        }
        if (!shape->CanMove()) {
            Report("body refused: meshes and height fields can only be fixed");
            return nullptr;
        }
        mass = desc.mass;
        shape->Collision()->calculateLocalInertia(mass, inertia);
    }
    return new BulletBody(desc, shape, mass, inertia);
}

// Bullet takes a rigid body's origin as its centre of mass. To shift the centre, the shape is
// wrapped in a compound that moves it the opposite way: a centre of (0, -0.5, 0) puts the child
// shape at (0, 0.5, 0). ShapeFrame and PlaceShapeFrame convert between the two origins afterwards.
BulletBody::BulletBody(const BodyDesc& desc, BulletShape* shape, float mass, const btVector3& inertia)
    : m_motion(desc.motion), m_mass(mass), m_shape(shape) {
    // Held until the destructor, because the Bullet objects keep plain pointers to the collision
    // shape.
    m_shape->AddReference();
    btCollisionShape* collision = shape->Collision();
    if (desc.motion != MotionType::Fixed && ToBullet(desc.centreOfMass).length2() > 0) {
        m_centre = ToBullet(desc.centreOfMass);
        // A single child needs no bounding tree, hence false, and room for one child.
        m_offsetShape = std::make_unique<btCompoundShape>(false, 1);
        m_offsetShape->addChildShape(btTransform(btQuaternion::getIdentity(), -m_centre), collision);
        collision = m_offsetShape.get();
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, collision, inertia);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    btQuaternion rotation = ToBullet(desc.rotation);
    // A quaternion of almost no length cannot be normalised, so it becomes no rotation here, while
    // SetRotation refuses it.
    if (rotation.length2() < 1e-12f) {
        rotation = btQuaternion::getIdentity();
    }
    const btTransform shapeFrame(rotation.normalized(), ToBullet(desc.position));
    // Moves from the shape's origin to the mass centre: an unrotated body at (0, 2, 0) with centre
    // (0, -0.5, 0) starts at (0, 1.5, 0).
    info.m_startWorldTransform = shapeFrame * btTransform(btQuaternion::getIdentity(), m_centre);
    m_body = std::make_unique<btRigidBody>(info);
    m_body->setUserPointer(this);
    // The filter info travels in Bullet's user index; FilterInfo casts it back to the same 32
    // bits.
    m_body->setUserIndex(static_cast<int>(desc.filterInfo));
    if (desc.continuousCollision && desc.motion != MotionType::Fixed) {
        btVector3 low, high;
        collision->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * 0.5f;
        // Bounds of 2 x 0.2 x 4 have half extents 1, 0.1 and 2, so the sweep uses 0.1. The floor
        // keeps the value above 0, since a zero threshold turns Bullet's sweep off.
        const btScalar thinnest = std::max(half[half.minAxis()], btScalar(0.001f));
        m_body->setCcdMotionThreshold(thinnest);
        m_body->setCcdSweptSphereRadius(thinnest);
    }
}

// Releases users before what they use: the rigid body points to the compound, and the compound to
// the shape.
BulletBody::~BulletBody() {
    m_body.reset();
    m_offsetShape.reset();
    m_shape->RemoveReference();
}

World* BulletBody::GetWorld() const { return m_world; }

// A body outside a world needs no mark. A missing mark is reported but does not stop the caller's
// change.
void BulletBody::CheckWrite(const char* what) {
    if (m_world) {
        m_world->Marks().CheckWrite(what);
    }
}

// Undoes the centre offset, giving the frame of the shape's origin that callers know as the body's
// position.
btTransform BulletBody::ShapeFrame() const {
    return m_body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -m_centre);
}

// Takes a frame of the shape's origin and stores the matching mass centre frame. The interpolation
// transform is set too, so Bullet does not interpolate from the old place. A body in a world then
// has its bounds refreshed there.
void BulletBody::PlaceShapeFrame(const btTransform& frame) {
    const btTransform transform = frame * btTransform(btQuaternion::getIdentity(), m_centre);
    m_body->setWorldTransform(transform);
    m_body->setInterpolationWorldTransform(transform);
    if (m_world) {
        m_world->RefreshBounds(this);
    }
}

Vec3 BulletBody::Position() const { return FromBullet(ShapeFrame().getOrigin()); }
// The centre offset is a pure translation, so the body's rotation is also the shape's.
Quat BulletBody::Rotation() const { return FromBullet(m_body->getWorldTransform().getRotation()); }

void BulletBody::SetPosition(const Vec3& position) {
    if (!IsFinite(position)) {
        Report("body position refused: not a number");
        return;
    }
    CheckWrite("body moved without a write mark");
    WakeIfResting();
    // Starting from the present frame keeps the rotation while the origin is replaced.
    btTransform frame = ShapeFrame();
    frame.setOrigin(ToBullet(position));
    PlaceShapeFrame(frame);
}

void BulletBody::SetRotation(const Quat& rotation) {
    btQuaternion q = ToBullet(rotation);
    // The length test keeps normalized() below from dividing by zero.
    if (!(std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w())) ||
        q.length2() < 1e-12f) {
        Report("body rotation refused: not a rotation");
        return;
    }
    CheckWrite("body turned without a write mark");
    WakeIfResting();
    // Turns the body about its shape's origin and not its mass centre, so Position() stays the
    // same.
    btTransform frame = ShapeFrame();
    frame.setRotation(q.normalized());
    PlaceShapeFrame(frame);
}

Vec3 BulletBody::LinearVelocity() const { return FromBullet(m_body->getLinearVelocity()); }
Vec3 BulletBody::AngularVelocity() const { return FromBullet(m_body->getAngularVelocity()); }

// Fixed bodies and values that are not finite are ignored without a report, here and in the three
// methods below.
void BulletBody::SetLinearVelocity(const Vec3& velocity) {
    if (m_motion == MotionType::Fixed || !IsFinite(velocity)) {
        return;
    }
    CheckWrite("body velocity set without a write mark");
    // Bullet does not integrate a sleeping body, so without waking it the new velocity would have
    // no effect yet.
    WakeIfResting();
    m_body->setLinearVelocity(ToBullet(velocity));
}

void BulletBody::SetAngularVelocity(const Vec3& velocity) {
    if (m_motion == MotionType::Fixed || !IsFinite(velocity)) {
        return;
    }
    CheckWrite("body velocity set without a write mark");
    WakeIfResting();
    m_body->setAngularVelocity(ToBullet(velocity));
}

void BulletBody::ApplyLinearImpulse(const Vec3& impulse) {
    if (m_motion == MotionType::Fixed || !IsFinite(impulse)) {
        return;
    }
    CheckWrite("impulse applied without a write mark");
    WakeIfResting();
    m_body->applyCentralImpulse(ToBullet(impulse));
}

void BulletBody::ApplyAngularImpulse(const Vec3& impulse) {
    if (m_motion == MotionType::Fixed || !IsFinite(impulse)) {
        return;
    }
    CheckWrite("impulse applied without a write mark");
    WakeIfResting();
    m_body->applyTorqueImpulse(ToBullet(impulse));
}

// Does nothing unless the body is asleep. A body in a system wakes the system's moving bodies
// together, so none of them sleeps on while this one moves; a body without a system wakes alone.
void BulletBody::WakeIfResting() {
    if (m_motion == MotionType::Fixed || m_body->getActivationState() != ISLAND_SLEEPING) {
        return;
    }
    if (!m_system) {
        m_body->activate(true);
        return;
    }
    for (BulletBody* body : m_system->m_bodies) {
        if (body->Motion() != MotionType::Fixed) {
            body->Rigid()->activate(true);
        }
    }
}

void BulletBody::Activate() {
    if (m_motion != MotionType::Fixed) {
        WakeIfResting();
        // WakeIfResting skips a body that is already awake; this call still restarts its
        // deactivation timer.
        m_body->activate(true);
    }
}

// A fixed body counts as inactive whatever state Bullet holds for it.
bool BulletBody::IsActive() const { return m_motion != MotionType::Fixed && m_body->isActive(); }

float BulletBody::Friction() const { return m_body->getFriction(); }
void BulletBody::SetFriction(float friction) {
    CheckWrite("friction set without a write mark");
    m_body->setFriction(friction);
}
float BulletBody::Restitution() const { return m_body->getRestitution(); }
void BulletBody::SetRestitution(float restitution) {
    CheckWrite("restitution set without a write mark");
    m_body->setRestitution(restitution);
}
void BulletBody::SetDamping(float linear, float angular) {
    CheckWrite("damping set without a write mark");
    // Bullet clamps both values to 0 to 1, so the getters may return something other than what was
    // passed.
    m_body->setDamping(linear, angular);
}
float BulletBody::LinearDamping() const { return m_body->getLinearDamping(); }
float BulletBody::AngularDamping() const { return m_body->getAngularDamping(); }

uint32_t BulletBody::FilterInfo() const { return static_cast<uint32_t>(m_body->getUserIndex()); }
void BulletBody::SetFilterInfo(uint32_t filterInfo) {
    CheckWrite("filter info set without a write mark");
    m_body->setUserIndex(static_cast<int>(filterInfo));
}

// Entries 0 to m_propertyCount - 1 are in use, each with its own key. Looking for the key first
// lets a full table still replace an existing value.
bool BulletBody::SetProperty(uint32_t key, uint64_t value) {
    for (int i = 0; i < m_propertyCount; ++i) {
        if (m_properties[i].key == key) {
            m_properties[i].value = value;
            return true;
        }
    }
    if (m_propertyCount == MAX_PROPERTIES) {
        Report("body property 0x%x refused: the body already has %d properties", key, MAX_PROPERTIES);
        return false;
    }
    m_properties[m_propertyCount++] = Property{key, value};
    return true;
}

bool BulletBody::GetProperty(uint32_t key, uint64_t* value) const {
    for (int i = 0; i < m_propertyCount; ++i) {
        if (m_properties[i].key == key) {
            // A null value asks only whether the key is present. When the key is missing, the
            // caller's variable is left as it was.
            if (value) {
                *value = m_properties[i].value;
            }
            return true;
        }
    }
    return false;
}

}  // namespace phys
