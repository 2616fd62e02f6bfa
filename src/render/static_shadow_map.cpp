/*
 * Works out where the sun's near and far shadow maps should be centred, builds an orthographic
 * light matrix for each, and clears each map before running the effect's technique on it.
 * GenerateStaticShadowMap drives this and takes the view transform from the device, so the
 * camera's view must be set before it is called. The matrices are left in g_shadowMaps beside
 * their maps, near at index 0 and far at index 1.
 */
#include "render/static_shadow_map.h"

#include <cmath>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "render/hdr.h"
#include "render/projective_textures.h"
#include "render/render_group.h"
#include "render/robot_models_gpu.h"
#include "render/scene_saved_targets.h"
#include "render/scene_state.h"
#include "render/shadow_maps.h"
#include "render/sky_render_groups.h"

namespace {

constexpr float NEAR_FOCUS_PER_HEIGHT = 20.0f;  // units ahead per zoom step

// The result has unit length, which lets the callers' distances count in world units. A zero sky
// direction gives straight up instead of a division by zero.
Vec3 TowardsLight() {
    Vec3 d{g_sky.lightDirection[0], g_sky.lightDirection[1], g_sky.lightDirection[2]};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f) return {0.0f, 1.0f, 0.0f};
    return {d.x / length, d.y / length, d.z / length};
}

// One map: cleared to white and drawn by the technique's single pass.
void DrawMap(gfx::Device* device, gfx::Effect* effect, int map, const gfx::Matrix& lightViewProjection) {
    ShadowMaps& s = g_shadowMaps;
    gfx::Surface* surface = nullptr;
    if (!s.maps[map] || gfx::Failed(s.maps[map]->GetSurfaceLevel(0, &surface)) || !surface) {
        WriteLog("CGameEngine::[ERROR: Failed to get shadow map %d surface!]", map + 1);
        return;
    }
    device->SetRenderTarget(0, surface);
    surface->Release();
    device->SetDepthStencilSurface(g_projective.lightMapDepth);
    // Set after the render target, because binding a target resets the viewport to that target's
    // full size.
    device->SetViewport({0, 0, s.sizes[map], s.sizes[map], 0.0f, 1.0f});
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, STATIC_SHADOW_CLEAR, 1.0f, 0);
    device->SetFvf(RENDER_GROUP_FVF);
    // Stored only once the map's surface is bound, so a map that could not be reached keeps its
    // earlier matrix.
    s.lightViewProjection[map] = lightViewProjection;
    effect->SetMatrix("gLVP", lightViewProjection);
    effect->SetTechnique("GenerateStaticShadowMap");
    uint32_t passes = 0;
    if (gfx::Failed(effect->Begin(&passes, 0))) return;
    if (passes > 0) {
        effect->BeginPass(0);
        effect->EndPass();
    }
    effect->End();
}

}  // namespace

// The camera values are stored negated, hence the minus signs. With (-10, -60, 5) and no zoom
// offset, h is 3, so the focus lies 60 units ahead of (10, -5); looking along +z that is (10, 55).
// Since h is at least 1, the lead never drops below 20 units, except when the view is exactly
// vertical and the focus stays under the camera.
Vec2 NearShadowFocus(const float cameraValue[3], float zoomOffset, const gfx::Matrix& view) {
    float h = (cameraValue[1] + zoomOffset) / -20.0f;
    if (h < 1.0f) h = 1.0f;
    gfx::Matrix inverse = gfx::MatrixIdentity();
    gfx::MatrixInverse(view, &inverse);
    Vec3 ahead = gfx::Vec3TransformNormal({0.0f, 0.0f, 1.0f}, inverse);
    const float flat = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    Vec2 focus{-cameraValue[0], -cameraValue[2]};
    if (flat > 0.0f) {
        focus.x += ahead.x / flat * h * NEAR_FOCUS_PER_HEIGHT;
        focus.y += ahead.z / flat * h * NEAR_FOCUS_PER_HEIGHT;
    }
    return focus;
}

gfx::Matrix ShadowLightViewProjection(Vec2 focus, const Vec3& towardsLight, float distance, float span,
                                      float farPlane) {
    const Vec3 at{focus.x, 0.0f, focus.y};
    const Vec3 eye{at.x + towardsLight.x * distance, at.y + towardsLight.y * distance,
                   at.z + towardsLight.z * distance};
    // Straight overhead the up axis would lie along the view: take z instead.
    const Vec3 up = std::fabs(towardsLight.y) > 0.999f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
    return gfx::MatrixMultiply(gfx::MatrixLookAtLH(eye, at, up),
                               gfx::MatrixOrthoLH(span, span, SHADOW_NEAR_PLANE, farPlane));
}

// Maps clip x and y from -1..1 to 0..1. For size 1024 the offset is 0.5 + 0.5/1024, about 0.50049;
// a size of zero or less counts as 1.
gfx::Matrix ShadowTextureBias(int size) {
    const float texel = 0.5f / float(size > 0 ? size : 1);
    gfx::Matrix bias = gfx::MatrixIdentity();
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[3][0] = 0.5f + texel;
    bias.m[3][1] = 0.5f + texel;
    return bias;
}

void GenerateStaticShadowMap(CEngineCore* engine) {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    ShadowMaps& s = g_shadowMaps;
    if (!device || !effect) return;
    // Cleared before drawing, so a map that fails is not tried again until the flag is next set;
    // the early return above leaves it set.
    s.staticDue = 0;
    SavedTargets saved(device, false);
    uint32_t fvf = 0;
    device->GetFvf(&fvf);
    gfx::Matrix view{};
    device->GetTransform(gfx::TransformKind::View, &view);
    const Vec3 light = TowardsLight();
    // At quality 0 the near map, its matrix and the focus point keep whatever they last held.
    if (ConsoleVariables[GV_SHADOW_QUALITY].value > 0.0f) {
        const Vec2 focus = NearShadowFocus(engine->m_camPos, g_sceneInputs.cameraZoomOffset, view);
        const Vec4 point{focus.x, 0.0f, focus.y, 0.0f};
        effect->SetVector("gShadowFocusPoint", point);
        if (g_robotEffect) g_robotEffect->SetVector("gShadowFocusPoint", point);
        DrawMap(device, effect, 0,
                ShadowLightViewProjection(focus, light, NEAR_SHADOW_DISTANCE, NEAR_SHADOW_SPAN, NEAR_SHADOW_FAR));
    }
    const Vec2 camera{-engine->m_camPos[0], -engine->m_camPos[2]};
    DrawMap(device, effect, 1,
            ShadowLightViewProjection(camera, light, FAR_SHADOW_DISTANCE, FAR_SHADOW_SPAN, FAR_SHADOW_FAR));
    device->SetFvf(fvf);
}
