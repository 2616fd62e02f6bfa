// Phantoms on Bullet's ghost objects: no contact response, overlaps from the
// broad phase.
#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

// Makes axis-aligned trigger boxes on Bullet ghost objects and lists the rigid bodies that overlap
// them. Creation and later moves test the two corners here before Place turns them into a half
// extent and a centre; Box turns those back into corners. The two overlap queries walk the ghost's
// own list and skip whatever is not a rigid body.
static bool IsBox(const Vec3& minimum, const Vec3& maximum) {
    return IsFinite(minimum) && IsFinite(maximum) && maximum.x > minimum.x && maximum.y > minimum.y &&
           maximum.z > minimum.z;
}

Phantom* CreatePhantom(const Vec3& minimum, const Vec3& maximum) {
    if (!IsBox(minimum, maximum)) {
        Report("phantom refused: the box is empty or not a number");
        return nullptr;
    }
    return new BulletPhantom(minimum, maximum);
}

BulletPhantom::BulletPhantom(const Vec3& minimum, const Vec3& maximum) {
    // With a zero margin the implicit dimensions equal the half extents, so Place and Box can use
    // them directly.
    m_box.setMargin(0.0f);
    m_ghost.setCollisionShape(&m_box);
    m_ghost.setCollisionFlags(m_ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The snapshot writer gets from the ghost back to this object through the user pointer.
    m_ghost.setUserPointer(this);
    Place(minimum, maximum);
}

World* BulletPhantom::GetWorld() const { return m_world; }

void BulletPhantom::Box(Vec3* minimum, Vec3* maximum) const {
    const btVector3 centre = m_ghost.getWorldTransform().getOrigin();
    const btVector3 half = m_box.getImplicitShapeDimensions();
    *minimum = FromBullet(centre - half);
    *maximum = FromBullet(centre + half);
}

void BulletPhantom::Place(const Vec3& minimum, const Vec3& maximum) {
    const btVector3 low = ToBullet(minimum), high = ToBullet(maximum);
    // Corners (0, 0, 0) and (4, 2, 2) give the half extents (2, 1, 1) around the centre (2, 1, 1).
    const btVector3 half = (high - low) * 0.5f;
    m_box.setImplicitShapeDimensions(half);
    btTransform place;
    place.setIdentity();
    place.setOrigin((low + high) * 0.5f);
    m_ghost.setWorldTransform(place);
}

void BulletPhantom::SetBox(const Vec3& minimum, const Vec3& maximum) {
    if (!IsBox(minimum, maximum)) {
        Report("phantom box refused: empty or not a number");
        return;
    }
    if (m_world) {
        m_world->Marks().CheckWrite("phantom moved without a write mark");
    }
    Place(minimum, maximum);
}

int BulletPhantom::OverlappingBodyCount() const {
    int count = 0;
    for (int i = 0; i < m_ghost.getNumOverlappingObjects(); ++i) {
        if (btRigidBody::upcast(m_ghost.getOverlappingObject(i))) {
            ++count;
        }
    }
    return count;
}

Body* BulletPhantom::OverlappingBody(int index) const {
    for (int i = 0; i < m_ghost.getNumOverlappingObjects(); ++i) {
        const btRigidBody* rigid = btRigidBody::upcast(m_ghost.getOverlappingObject(i));
        // The index falls only at rigid bodies: with a ghost, body A and body B in the list, index
        // 1 gives B. A negative or too large index ends in null.
        if (rigid && index-- == 0) {
            return static_cast<BulletBody*>(rigid->getUserPointer());
        }
    }
    return nullptr;
}

}  // namespace phys
