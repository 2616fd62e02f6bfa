// The scene passes' drawing of the loose bodies and the world objects.
#include <cstdint>
#include <vector>

#include "base/engine_core.h"
#include "devices/graphics_device.h"
#include "physics/havok.h"
#include "platform/gfx/math.h"

namespace {

// The fields must stay in this order to match the position and diffuse colour format that
// DrawOutlines sets.
struct OutlineVertex {
    float x, y, z;
    uint32_t colour;
};

// Gets the vector through the user pointer. Each line adds two vertices, so the size stays even
// and half of it is the line count.
void AppendOutlineLine(void* user, const Vec3& from, const Vec3& to, uint32_t colour) {
    auto* lines = static_cast<std::vector<OutlineVertex>*>(user);
    lines->push_back(OutlineVertex{from.x, from.y, from.z, colour});
    lines->push_back(OutlineVertex{to.x, to.y, to.z, colour});
}

// The outlines of the bodies' collision shapes as one unlit, untextured line list.
void DrawOutlines(const DrawableRigidBody* bodies, int32_t count) {
    gfx::Device* device = g_direct3d.m_device;
    phys::World* world = CHavok::World();
    if (!device || !world || count == 0) {
        return;
    }
    std::vector<OutlineVertex> lines;
    // The world stays marked only while shapes are read. The lines are copied into the vector, so
    // drawing can wait until after the unmark; a return added in between would leave the mark set.
    world->MarkForRead();
    for (int32_t i = 0; i < count; ++i) {
        world->DrawBodyDebugLines(RigidBodySlots[bodies[i].slot].body, RIGID_BODY_OUTLINE_COLOUR, AppendOutlineLine,
                                  &lines);
    }
    world->UnmarkForRead();
    if (lines.size() < 2) {
        return;
    }
    // Lighting is the only state put back at the end. The empty texture, identity world matrix and
    // vertex format stay set for whatever draws next.
    uint32_t lighting = 0;
    device->GetRenderState(gfx::RenderState::Lighting, &lighting);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetTexture(0, nullptr);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetFvf(gfx::kFvfXyz | gfx::kFvfDiffuse);
    device->DrawPrimitiveUP(gfx::Primitive::LineList, static_cast<int>(lines.size() / 2), lines.data(),
                            sizeof(OutlineVertex));
    device->SetRenderState(gfx::RenderState::Lighting, lighting);
}

}  // namespace

// Each hook may be null and is tested before its call. InstallRobotRenderer fills
// environmentObjects and commandPoints.
RigidBodyDrawers PhysicsDrawers;

void CHavok::RenderRigidBodies(int32_t shadowPass, int32_t postPass) {
    // Only the low byte counts, so 256 is treated as 0. Loose bodies are skipped in a shadow pass,
    // while the two hooks below run either way and get the value unmasked.
    if ((shadowPass & 0xFF) == 0) {
        // The engine keeps the camera position negated.
        const Vec3 eye{-g_engineCore.m_camPos[0], -g_engineCore.m_camPos[1], -g_engineCore.m_camPos[2]};
        DrawableRigidBody bodies[RIGID_BODY_SLOT_COUNT];
        const int32_t count = CollectDrawableRigidBodies(eye, bodies);
        if (PhysicsDrawers.drawBody) {
            for (int32_t i = 0; i < count; ++i) {
                PhysicsDrawers.drawBody(bodies[i], postPass);
            }
        } else {
            DrawOutlines(bodies, count);
        }
    }
    if (PhysicsDrawers.environmentObjects) {
        PhysicsDrawers.environmentObjects(shadowPass, postPass, 0);
    }
    if (PhysicsDrawers.commandPoints) {
        PhysicsDrawers.commandPoints(shadowPass, postPass);
    }
}
