/*
 * Draws one loading frame per call, from the status text to Present, and keeps the clocks behind
 * the logo rotation, the timing snapshot and the screen fade. ShowLoadingScreen readies the logo,
 * back buffer size, sprite and font, then calls DrawLoadingScreen between BeginScene and EndScene.
 * Globals carry the status text, logo index and times from one call to the next. SampleFrameTiming
 * and StepScreenFade stand apart and compare the clock with times they stored earlier.
 */
#include "game/loading_screen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/log.h"
#include "base/memory_sample.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "platform/netlib/net_time.h"

char LoadingStatusText[LOADING_STATUS_LENGTH] = {};
int32_t LoadingLogoIndex = 0;
double LoadingLogoTime = 0;
double LastLoadingFrameTime = 0;
float ScreenFade = 0.0f;

namespace {

double ScreenFadeStepTime = 0;

}  // namespace

bool IsCentredLoadingText(const char* progress) {
    return progress && (std::strstr(progress, "multiplayer") || std::strstr(progress, "offline"));
}

const char* LoadingLogoPath(int32_t index, const char* progress) {
    if (IsCentredLoadingText(progress)) return nullptr;
    return index == 1 ? "data\\textures\\menu\\havok.bmp" : "data\\textures\\menu\\corvenal.bmp";
}

void ShowLoadingScreen(CGameEngine* engine, const char* progress, int32_t) {
    gfx::Device* device = g_direct3d.m_device;
    // A scene that is already begun rules out a loading frame, because this function begins and
    // ends its own.
    if (!engine->m_logging || !device || engine->m_sceneBegun) return;
    SampleMemory(&g_engineCore);
    if (progress) {
        // Longer texts are cut to 127 characters. A null progress leaves the previous status in
        // place, and it is drawn again.
        std::snprintf(LoadingStatusText, sizeof(LoadingStatusText), "%s", progress);
        WriteLog("%s", LoadingStatusText);
    }

    double now = GetEngineTime(&g_engineCore);
    // Counts from the end of the last loading frame, so the work done between two calls ages the
    // logo.
    LoadingLogoTime += now - LastLoadingFrameTime;
    if (LoadingLogoTime >= LOADING_LOGO_PERIOD_MS) {
        ++LoadingLogoIndex;
        LoadingLogoTime = 0;
    }

    LoadLoadingLogo(engine, LoadingLogoPath(LoadingLogoIndex, progress));

    gfx::SurfaceDesc desc{};
    gfx::Surface* backBuffer = nullptr;
    if (gfx::Failed(device->GetBackBuffer(0, &backBuffer)) || !backBuffer) {
        WriteLog("CGameEngine::[Unable to get back buffer surface in PostReset()!");
        return;
    }
    backBuffer->GetDesc(&desc);
    // The size is already in desc, so the reference goes back before any later return could leak
    // it.
    backBuffer->Release();
    if (desc.width <= 0 || desc.height <= 0) {
        WriteLog("CGameEngine::[Unable to get back buffer surface description in PostReset()!");
        return;
    }
    // The sprite and the small font are made here when missing, before the scene
    // begins, so that a failure leaves no scene open.
    if (!g_sprite) g_sprite = new (std::nothrow) gfx::Sprite(device);
    if (!g_sprite) {
        ReportError("Unable to setup sprite interface!");
        return;
    }
    if (!engine->m_pFont) g_direct3d.RecreateSmallFont();

    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(gfx::RenderState::FogEnable, 0);
    DrawLoadingScreen(engine, progress, ScreenSize{desc.width, desc.height}, now);
    device->EndScene();
    device->Present();
    while (g_windowsInterface.PeekAppMessage()) g_windowsInterface.DispatchAppMessage();
    LastLoadingFrameTime = GetEngineTime(&g_engineCore);
}

void SampleFrameTiming(CGameEngine* engine) {
    FrameTimings& timing = engine->m_timing;
    double now = GetEngineTime(&g_engineCore);
    timing.frameDuration = now - timing.lastFrameEnd;
    // Two equal clock readings would give a zero duration, which must not reach code that divides
    // by it.
    if (timing.frameDuration == 0.0) timing.frameDuration = 0.00001;
    double netNow = static_cast<double>(netlib::GetTime());
    if (netNow - timing.lastSnapshot >= TIMING_SNAPSHOT_MS) {
        std::memcpy(timing.shown, timing.live, sizeof(timing.shown));
        timing.shownFrameDuration = timing.frameDuration;
        timing.lastSnapshot = netNow;
    }
    timing.lastFrameEnd = now;
}

void StepScreenFade(double now) {
    // One call takes one step at most, however late it comes: from 1 to 0 takes about 50 steps, or
    // 1.65 seconds at the fastest.
    if (now - ScreenFadeStepTime < SCREEN_FADE_STEP_MS) return;
    ScreenFadeStepTime = now;
    ScreenFade -= SCREEN_FADE_STEP;
    if (ScreenFade < 0.0f) ScreenFade = 0.0f;
}
