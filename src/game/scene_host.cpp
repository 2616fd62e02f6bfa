#include "game/scene_host.h"

#include <cmath>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "platform/gfx/math.h"
#include "render/scene_services.h"
#include "render/scene_state.h"

namespace {

constexpr double kDegreesToRadians = 3.14159265358979 / 180.0;

}  // namespace

void SetViewFromCamera() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    const float* stored = g_engine.m_camPos;
    const double pitch = g_engine.m_camAngles[0] * kDegreesToRadians;
    const double yaw = g_engine.m_camAngles[1] * kDegreesToRadians;
    const gfx::Vec3 eye{-stored[0], -stored[1], -stored[2]};
    const gfx::Vec3 ahead{static_cast<float>(-std::sin(yaw) * std::cos(pitch)), static_cast<float>(std::sin(pitch)),
                          static_cast<float>(std::cos(yaw) * std::cos(pitch))};
    device->SetTransform(gfx::TransformKind::View, gfx::MatrixLookAtLH(eye, eye + ahead, {0.0f, 1.0f, 0.0f}));
    g_direct3d.SetProjection();
}

void InstallSceneHost(CGameEngine* engine) {
    g_scenePasses.updateFollowCamera = SetViewFromCamera;
    InstallSceneServices(engine->m_models[MODEL_SKY_DOME]);
}

void FillSceneInputs(CGameEngine* engine) {
    SceneFrameInputs& in = g_sceneInputs;
    in.menuActive = engine->m_gui.m_menuActive;
    in.freelook = ConsoleVariables[GV_FREELOOK].value != 0.0f ? 1 : 0;
    in.frameFactor = engine->m_frameFactor;
    in.scanLineIntensity = ScanLineIntensity;
    in.zoomView = g_zoom;
    in.cameraOscillator = 0.0f;
    in.cameraZoomOffset = 0.0f;
    for (int i = 0; i < 4; ++i) in.cameraPlane[i] = engine->m_viewPlanes[0][i];
    int32_t row = engine->m_resIndex;
    bool known = row >= 0 && row < RESOLUTION_ROW_COUNT && g_resolutions[row].width > 0;
    in.screenWidth = known ? g_resolutions[row].width : g_direct3d.m_backBufferWidth;
    in.screenHeight = known ? g_resolutions[row].height : g_direct3d.m_backBufferHeight;
    in.editor = engine->m_editorMode;
}

void TakeSceneTimings(CGameEngine* engine) {
    double* live = engine->m_timing.live;
    live[TIMING_LIGHTING_GEN] = g_scene.timings[SCENE_TIMING_SHADOWS];
    live[TIMING_POST_PROCESS_GEN] = g_scene.timings[SCENE_TIMING_EARLY_DEPTH];
    live[TIMING_WATER_RENDER] = g_scene.timings[SCENE_TIMING_ENVIRONMENT];
    live[TIMING_POST_PROCESS_RENDER] = g_scene.timings[SCENE_TIMING_POST_PROCESSING];
    live[TIMING_GROUND_SKY_RENDER] = g_scene.timings[SCENE_TIMING_TERRAIN];
}
