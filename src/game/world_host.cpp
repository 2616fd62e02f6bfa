/*
 * Connects the world to the engine by filling g_worldHost. The world gets addresses of engine
 * fields, through which it reads their current values without a new install, and functions for
 * values that must be computed or actions that must be run.
 */
#include "game/world_host.h"

#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "render/sky_colours.h"
#include "world/world_links.h"

namespace {

double EngineNow() { return GetEngineTime(&g_engineCore); }

// The strategy camera's zoom is not kept by the interface yet; the view counts as
// fully zoomed in.
float ViewZoom() { return 0.0f; }

void UpdateView(float headingDegrees) {
    g_engine.m_camAngles[1] = headingDegrees;
    UpdateCameraView(&g_engine);
}

bool ViewTransforms(gfx::Matrix* projection, gfx::Matrix* view) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return false;
    device->GetTransform(gfx::TransformKind::Projection, projection);
    device->GetTransform(gfx::TransformKind::View, view);
    return true;
}

// A row out of range leaves the outputs untouched, but a row without a size still writes them, so
// the result must be checked before they are used.
bool ScreenSize(int32_t* width, int32_t* height) {
    int32_t row = g_engine.m_resIndex;
    if (row < 0 || row >= RESOLUTION_ROW_COUNT) return false;
    *width = g_resolutions[row].width;
    *height = g_resolutions[row].height;
    return *width > 0 && *height > 0;
}

void UpdateSkyColours() { UpdateDayNightColour(); }

}  // namespace

// The engine must outlive the world's use of these pointers. It should be g_engine, because
// UpdateView and ScreenSize work on that global and not on the argument.
void InstallWorldHost(CGameEngine* engine) {
    WorldHost& host = g_worldHost;
    host.now = EngineNow;
    host.menuHold = &engine->m_gui.m_menuActive;
    host.editorMode = &engine->m_editorMode;
    host.gameOver = &engine->m_gameOver;
    host.spectatorMode = &SpectatorMode;
    host.started = &engine->m_logging;
    host.paused = &engine->m_paused;
    host.frameFactor = &engine->m_frameFactor;
    host.console = &engine->m_console;
    host.notifications = &engine->m_gui.m_notifications;
    host.cameraPosition = engine->m_camPos;
    host.cameraAngles = engine->m_camAngles;
    host.viewPlane = engine->m_viewPlanes[0];
    host.cameraShake = CameraShake;
    host.cameraHeight = &engine->m_gui.m_cameraHeight;
    host.viewZoom = ViewZoom;
    host.updateView = UpdateView;
    host.viewTransforms = ViewTransforms;
    host.screenSize = ScreenSize;
    host.updateSkyColours = UpdateSkyColours;
}
