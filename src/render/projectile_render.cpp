/*
 * Draws the world's rockets by borrowing the robot renderer. For each live rocket in range,
 * RenderRockets fills a short-lived CRobot with model, heading and position and passes it to
 * RenderRobot. Nothing is kept between frames.
 */
#include "render/projectile_render.h"

#include <cmath>
#include <cstring>

#include "base/engine_core.h"
#include "platform/gfx/math.h"
#include "render/robot_render.h"
#include "world/game_world.h"
#include "world/projectiles.h"
#include "world/robot.h"
#include "world/world_links.h"

namespace {
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
}  // namespace

void RocketMatrix(float dx, float dz, float out[4][4]) {
    // Flight along +x gives 90 + 90 = 180 degrees, which turns a nose at -x round to +x.
    const float heading = std::atan2(dx, dz) * RADIANS_TO_DEGREES + 90.0f;
    const gfx::Matrix turn = gfx::MatrixRotationY(heading * DEGREES_TO_RADIANS);
    std::memcpy(out, turn.m, sizeof(turn.m));
}

void RenderRockets(uint8_t shadow, uint8_t post) {
    if (WorldMenuHold()) return;
    // The engine keeps the camera position negated.
    const float* stored = g_engineCore.m_camPos;
    const float eye[3] = {-stored[0], -stored[1], -stored[2]};
    for (const Projectile& p : g_world.m_projectiles) {
        if (!p.m_bInUse || p.m_iKind != PROJECTILE_ROCKET) continue;
        const float dx = p.m_vPosition[0] - eye[0], dy = p.m_vPosition[1] - eye[1], dz = p.m_vPosition[2] - eye[2];
        // Comparing squares saves a root; a rocket at exactly the range is skipped.
        if (dx * dx + dy * dy + dz * dz >= ROCKET_DRAW_RANGE * ROCKET_DRAW_RANGE) continue;
        CRobot rocket;
        rocket.m_Parts[0].m_iModel = ROCKET_MODEL;
        rocket.m_bInUse = 1;
        rocket.m_bPhysicsPosed = 1;
        // The matrix only turns, and climb or dive is ignored; the place goes in separately
        // through m_vPosition.
        RocketMatrix(p.m_vDirection[0], p.m_vDirection[2], rocket.m_mBody.m);
        rocket.m_vPosition = Vec3{p.m_vPosition[0], p.m_vPosition[1], p.m_vPosition[2]};
        RenderRobot(&rocket, 0, shadow, post, 0, 0);
    }
}
