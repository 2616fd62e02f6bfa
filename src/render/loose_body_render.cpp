/*
 * Presents a loose physics body to RenderRobot as a temporary CRobot, with the body's model as
 * part 0 and the in-use and physics-posed flags set.
 */
#include "render/loose_body_render.h"

#include <cstring>

#include "physics/havok.h"
#include "platform/gfx/math.h"
#include "render/robot_render.h"
#include "world/robot.h"

void DrawLooseBody(const DrawableRigidBody& body, int32_t postPass) {
    CRobot record;
    record.m_Parts[0].m_iModel = body.modelIndex;
    record.m_bInUse = 1;
    record.m_bPhysicsPosed = 1;
    const gfx::Quat q{body.rotation.x, body.rotation.y, body.rotation.z, body.rotation.w};
    const gfx::Matrix rotation = gfx::MatrixRotationQuaternion(q);
    // A raw byte copy, so m_mBody must share the gfx matrix's size and element order.
    std::memcpy(record.m_mBody.m, rotation.m, sizeof(rotation.m));
    record.m_vPosition = body.position;
    RenderRobot(&record, 0, 0, uint8_t(postPass), 0, 0);
}
