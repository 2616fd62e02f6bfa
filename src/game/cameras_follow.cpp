// The follow camera: every frame before the scene it turns the camera fields
// into the device's view transform, behind the controlled animated character
// when there is one, blending from a stored position after a jump.
#include <cmath>

#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"

int32_t FollowCharacter = -1;
float FollowDistance = 5.0f;
float FollowBlend = 1.0f;
float FollowBlendStart[3] = {};
float LastCameraPosition[3] = {};

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

}  // namespace

gfx::Matrix CameraViewMatrix(const float storedPosition[3], const float angles[3]) {
    gfx::Matrix view = gfx::MatrixIdentity();
    view = gfx::MatrixMultiply(gfx::MatrixRotationX(angles[0] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixRotationZ(angles[2] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixRotationY(angles[1] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixTranslation(storedPosition[0], storedPosition[1], storedPosition[2]), view);
    return view;
}

void UpdateFollowCamera(CGameEngine* engine) {
    // No animated character is steered in this build; the camera modes have set
    // the fields, and the blend and the view follow them.
    if (FollowBlend < 1.0f) {
        FollowBlend += static_cast<float>(engine->m_frameFactor) * FOLLOW_BLEND_STEP;
        if (FollowBlend > 1.0f) FollowBlend = 1.0f;
        for (int i = 0; i < 3; ++i)
            engine->m_camPos[i] = FollowBlendStart[i] + (engine->m_camPos[i] - FollowBlendStart[i]) * FollowBlend;
    }
    const gfx::Matrix view = CameraViewMatrix(engine->m_camPos, engine->m_camAngles);
    if (g_direct3d.m_device) g_direct3d.m_device->SetTransform(gfx::TransformKind::View, view);
    for (int i = 0; i < 3; ++i) LastCameraPosition[i] = engine->m_camPos[i];
}

void StartCameraTransition(CGameEngine* engine) {
    FollowBlend = 0.0f;
    for (int i = 0; i < 3; ++i) FollowBlendStart[i] = LastCameraPosition[i];
    (void)engine;
}

void SetMenuCameraPosition(CGameEngine* engine, float x, float y, float z) {
    engine->m_camPos[0] = -x;
    engine->m_camPos[1] = y;
    engine->m_camPos[2] = -z + 30.0f;
    engine->m_camAngles[1] = 1.5707964f;
    UpdateCameraView(engine);
    engine->m_gui.m_cameraHeight = -80.0f;
}
