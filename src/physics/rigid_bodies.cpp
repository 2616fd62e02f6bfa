// The ring of loose dynamic bodies: robot parts that fly off, projectiles, debris.
#include "base/engine_core.h"
#include "base/log.h"
#include "physics/havok.h"
#include "physics/model_collision.h"

namespace {
constexpr float LOOSE_BODY_MASS = 5.0f;
constexpr float LOOSE_BODY_RESTITUTION = 0.0f;
constexpr float LOOSE_BODY_FRICTION = 0.5f;
}  // namespace

// The ring owns one reference to each body it holds, kept until the body's slot is reused, even
// when the body has left the world by itself.
RigidBodySlot RigidBodySlots[RIGID_BODY_SLOT_COUNT] = {};
int32_t NextRigidBodySlot = 0;

// The new body is made before the ring is touched, so a missing shape or a refused body leaves the
// slots and the next index as they were.
void CHavok::AddRigidBody(int32_t model, const Vec3& impulse, const Vec3& position) {
    phys::World* world = World();
    if (!world) {
        return;
    }
    phys::Shape* shape = GetModelConvexShape(model);
    if (!shape) {
        WriteLog("CHavok::[No collision shape for model %d: loose body skipped]", model);
        return;
    }
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = LOOSE_BODY_MASS;
    desc.restitution = LOOSE_BODY_RESTITUTION;
    desc.friction = LOOSE_BODY_FRICTION;
    desc.position = position;
    phys::Body* body = phys::CreateBody(desc);
    if (!body) {
        WriteLog("CHavok::[Loose body of model %d refused by the physics kit]", model);
        return;
    }
    RigidBodySlot& slot = RigidBodySlots[NextRigidBodySlot];
    world->MarkForWrite();
    if (slot.body) {
        // A body that left the cube has already been taken out of its row.
        if (slot.body->GetWorld() == world) {
            world->RemoveBody(slot.body);
        }
        slot.body->RemoveReference();
    }
    // The reference from CreateBody passes to the slot, which is why it is not released here as it
    // is for fixed bodies.
    slot.body = body;
    slot.modelIndex = model;
    world->AddBody(body);
    body->Activate();
    // With a mass of 5, an impulse of 10 along x adds 2 to the body's speed along x.
    body->ApplyLinearImpulse(impulse);
    world->UnmarkForWrite();
    NextRigidBodySlot = (NextRigidBodySlot + 1) % RIGID_BODY_SLOT_COUNT;
}

int32_t CollectDrawableRigidBodies(const Vec3& eye, DrawableRigidBody out[RIGID_BODY_SLOT_COUNT]) {
    phys::World* world = CHavok::World();
    if (!world) {
        return 0;
    }
    int32_t count = 0;
    world->MarkForRead();
    for (const RigidBodySlot& slot : RigidBodySlots) {
        if (slot.modelIndex == -1 || !slot.body) {
            continue;
        }
        const Vec3 at = slot.body->Position();
        const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
        // Squared distances are compared, which spares a square root per slot.
        if (dx * dx + dy * dy + dz * dz > LOOSE_BODY_DRAW_DISTANCE * LOOSE_BODY_DRAW_DISTANCE) {
            continue;
        }
        // The output is packed while the slot number is kept: if slots 0 and 1 are skipped and
        // slot 2 is near enough, out[0] carries index 2.
        out[count++] =
            DrawableRigidBody{static_cast<int32_t>(&slot - RigidBodySlots), slot.modelIndex, at, slot.body->Rotation()};
    }
    world->UnmarkForRead();
    return count;
}
