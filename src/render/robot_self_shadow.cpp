/*
 * Picks the direction robots are lit from and renders a depth map per robot from that light.
 * RobotLightDirection gives the general direction, while SmoothRobotBaseLight eases the light
 * stored in the robot towards a base's interior light. RenderSelfShadow takes a direction from its
 * caller, asks RobotKeepsSelfShadow whether the map is still wanted, then creates, redraws or
 * releases it. The texture, surface and matrix live in the robot, and the matrix belongs to the
 * camera view that was set when the map was drawn.
 */
#include "render/robot_self_shadow.h"

#include <cmath>

#include "base/console.h"
#include "base/engine_core.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "platform/gfx/math.h"
#include "render/projective_textures.h"
#include "render/robot_render.h"
#include "render/scene_saved_targets.h"
#include "world/game_world.h"
#include "world/robot.h"
#include "world/world_links.h"
#include "world/world_objects.h"

namespace {

constexpr int32_t HOVERCRAFT_CHASSIS = 7;
constexpr float DAYLIGHT_FOR_SUN = 0.05f;
constexpr float LIGHT_AIM_HEIGHT = 3.5f;
constexpr float LIGHT_DISTANCE = 11.0f;
constexpr float LIGHT_BOX_SIDE = 18.0f;
constexpr float LIGHT_BOX_DEPTH = 40.0f;

// A zero vector has no direction, so it becomes straight down instead of dividing by zero.
Vec3 Unit(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f) return Vec3{0.0f, -1.0f, 0.0f};
    return Vec3{v.x / length, v.y / length, v.z / length};
}

void Print(const char* text) { ConsolePrint(&g_engineCore.m_console, "%s", text); }

// The map's texture and its top surface; false (logged, nothing kept) on failure.
bool MakeMap(gfx::Device* device, CRobot* robot) {
    gfx::Texture* texture = nullptr;
    if (gfx::Failed(device->CreateTexture(ROBOT_SELF_SHADOW_SIZE, ROBOT_SELF_SHADOW_SIZE, 1, gfx::kUsageRenderTarget,
                                          gfx::Format::R32F, gfx::Pool::Default, &texture)) ||
        !texture) {
        Print("CGameEngine::[ERROR: Failed to create robot self-shadow shadow map texture!]");
        return false;
    }
    gfx::Surface* surface = nullptr;
    if (gfx::Failed(texture->GetSurfaceLevel(0, &surface)) || !surface) {
        Print("CGameEngine::[ERROR: Failed to create robot self-shadow shadow map surface!]");
        texture->Release();
        return false;
    }
    // Stored only once both exist, because RenderSelfShadow tests the texture alone before using
    // the surface.
    robot->m_pSelfShadowTexture = texture;
    robot->m_pSelfShadowSurface = surface;
    robot->m_bSelfShadow = 1;
    return true;
}

}  // namespace

Vec3 RobotLightDirection() {
    // Both conditions must hold; otherwise the fixed diagonal is used, about -0.577 on each axis
    // once normalised.
    if (DayLightFactor >= DAYLIGHT_FOR_SUN && !WorldMenuHold()) return Unit(g_terrain.lighting.direction);
    return Unit(Vec3{-1.0f, -1.0f, -1.0f});
}

bool RobotKeepsSelfShadow(const CRobot& robot, float cameraDistance) {
    // The sign test stops a robot with index -1 from matching a player index that is also -1.
    const bool player = robot.m_iIndex >= 0 && robot.m_iIndex == PlayerRobotIndex;
    return cameraDistance < ROBOT_SELF_SHADOW_RANGE || player || WorldMenuHold() != 0;
}

bool SmoothRobotBaseLight(CRobot* robot) {
    const Vec3& p = robot->m_vPosition;
    if (GetBaseAtPoint(p.x, p.z) < 0) return false;
    // `place` starts at the current light position, so if the search leaves it unwritten the
    // averaging below changes nothing.
    Vec3 nearest{}, second{}, place = robot->m_vLightPos;
    FindNearestBaseLights(p.x, p.y, p.z, &nearest, &second, &place);
    const Vec3& old = robot->m_vLightDir;
    // The old direction counts twice as much as the new one, so the light turns gradually. With
    // unit vectors at right angles one call turns it by about 27 degrees. The position below
    // halves its gap per call: 8 units away becomes 4, then 2. Both depend on the number of calls,
    // not on elapsed time.
    robot->m_vLightDir = Unit(Vec3{nearest.x * 0.5f + old.x, nearest.y * 0.5f + old.y, nearest.z * 0.5f + old.z});
    const Vec3& was = robot->m_vLightPos;
    robot->m_vLightPos = Vec3{(was.x + place.x) * 0.5f, (was.y + place.y) * 0.5f, (was.z + place.z) * 0.5f};
    return true;
}

void RenderSelfShadow(CRobot* robot, const Vec3& light) {
    gfx::Device* device = g_direct3d.m_device;
    if (!robot || !device) return;
    const Vec3& at = robot->m_vPosition;
    const float* stored = g_engineCore.m_camPos;  // kept negated
    // Adding the negated camera position subtracts it: a robot at x = 12 with the camera at 10
    // (stored as -10) gives 2.
    const float dx = at.x + stored[0], dy = at.y + stored[1], dz = at.z + stored[2];
    if (!RobotKeepsSelfShadow(*robot, std::sqrt(dx * dx + dy * dy + dz * dz))) {
        ReleaseRobotShadowMap(robot);
        return;
    }
    if (!robot->m_pSelfShadowTexture && !MakeMap(device, robot)) return;

    SavedTargets saved(device, true);
    gfx::Matrix cameraView = gfx::MatrixIdentity();
    // Read before the light's view replaces it below, since the shadow matrix is built from the
    // camera's view.
    device->GetTransform(gfx::TransformKind::View, &cameraView);
    if (gfx::Failed(device->SetRenderTarget(0, robot->m_pSelfShadowSurface))) {
        Print("Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in CROBOT::RenderSelfShadow()]");
        return;
    }
    if (!g_projective.lightMapDepth || gfx::Failed(device->SetDepthStencilSurface(g_projective.lightMapDepth))) {
        Print(
            "Error - CGameEngine::[m_pProjectedZBuffer2k2k FAILED SetDepthStencilSurface() in "
            "CROBOT::RenderSelfShadow()]");
        return;
    }
    device->SetViewport({0, 0, ROBOT_SELF_SHADOW_SIZE, ROBOT_SELF_SHADOW_SIZE, 0.0f, 1.0f});

    const float scale = robot->m_Parts[ROBOT_SLOT_CHASSIS].m_iModel == HOVERCRAFT_CHASSIS ? 1.2f : 1.0f;
    const Vec3 target{at.x, at.y + LIGHT_AIM_HEIGHT, at.z};
    const Vec3 dir = Unit(light);
    // The eye steps back against the light from a point 3.5 above the robot's position. A
    // hovercraft scales distance, box and depth together: 13.2, 21.6 and 48 instead of 11, 18 and
    // 40.
    const float back = LIGHT_DISTANCE * scale;
    const Vec3 eye{target.x - back * dir.x, target.y - back * dir.y, target.z - back * dir.z};
    const gfx::Matrix lightView = gfx::MatrixLookAtLH(eye, target, {0.0f, 1.0f, 0.0f});
    const gfx::Matrix lightProjection =
        gfx::MatrixOrthoLH(LIGHT_BOX_SIDE * scale, LIGHT_BOX_SIDE * scale, 0.00001f, LIGHT_BOX_DEPTH * scale);
    gfx::Matrix viewInverse = gfx::MatrixIdentity();
    gfx::MatrixInverse(cameraView, &viewInverse);
    // Row-vector order, read left to right: camera view space back to world, then into the light's
    // view, then its projection. A view-space position multiplied by this lands in the map's clip
    // space, so the matrix goes stale when the camera moves.
    const gfx::Matrix fromView = gfx::MatrixMultiply(gfx::MatrixMultiply(viewInverse, lightView), lightProjection);
    static_assert(sizeof(robot->m_mSelfShadow.m) == sizeof(fromView.m), "both are 4 x 4 floats");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) robot->m_mSelfShadow.m[r][c] = fromView.m[r][c];
    }
    device->SetTransform(gfx::TransformKind::View, lightView);
    device->SetTransform(gfx::TransformKind::Projection, lightProjection);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    // Cleared to the far depth: where nothing of the robot was drawn nothing shades it.
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFFFFFFFFu, 1.0f, 0);
    RenderRobot(robot, ROBOT_SLOT_CHASSIS, 0, 0, 1, 0);
    RenderRobot(robot, ROBOT_SLOT_WEAPON, 0, 0, 1, 0);
}
