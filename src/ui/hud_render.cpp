// The HUD pass's windows: at a limited rate the robot-choice screen or the
// window frames are drawn into the off-screen GUI surface, which is composited
// over the screen every frame.
#include "base/console_variables.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"
#include "ui/side_panels.h"

namespace {

// The surface is refreshed every 250 ms while a gangster is under direct control
// and no menu holds the world, else every 33 ms; this build has no direct control
// of gangsters yet, so it always takes the short interval.
constexpr double kRefreshMs = 33.0;

double lastGuiRefresh = -1.0e9;

void RefreshGuiSurface(CGUI* gui, gfx::Device* device) {
    gfx::Surface* savedTarget = nullptr;
    gfx::Surface* savedDepth = nullptr;
    gfx::Viewport savedViewport{};
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    device->GetViewport(&savedViewport);
    gfx::Surface* surface = nullptr;
    if (!g_guiRenderTarget || gfx::Failed(g_guiRenderTarget->GetSurfaceLevel(0, &surface))) {
        surface = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to get GUI surface!]");
    }
    if (surface) {
        device->SetRenderTarget(0, surface);
        // Only the screen's corner of the surface is composited; only it is cleared.
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        const gfx::Rect screen{0, 0, w, h};
        device->Clear(1, &screen, gfx::kClearTarget, 0, 1.0f, 0);
    }
    if (robotChoiceActive && !gui->m_menuActive && !GuiGameOver()) {
        if (!gui->m_scoreboard) {
            DrawRobotChoiceScreen(gui, 0);
            DrawRobotChoiceScreen(gui, 1);
        }
    } else {
        DrawWindowFrames(gui);
    }
    if (savedTarget) device->SetRenderTarget(0, savedTarget);
    if (savedDepth) device->SetDepthStencilSurface(savedDepth);
    device->SetViewport(savedViewport);
    if (surface) surface->Release();
    if (savedTarget) savedTarget->Release();
    if (savedDepth) savedDepth->Release();
}

}  // namespace

void RenderHUD(CGUI* gui) {
    gfx::Device* device = GuiDevice();
    if (!device || GuiConsoleOpen() || ConsoleVariables[GV_FREELOOK].value == 1.0f) return;
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::AlphaFunc, gfx::kCmpGreaterEqual);
    if (GuiEditorMode()) {
        DrawWindowFrames(gui);
        return;
    }
    const double now = GuiNow();
    if (now - lastGuiRefresh >= kRefreshMs || now < lastGuiRefresh) {
        RefreshGuiSurface(gui, device);
        lastGuiRefresh = now;
    }
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    const gfx::Rect source{0, 0, w, h};
    GuiDrawSprite(g_guiRenderTarget, &source, 1, 1, 0, 0, 0xFFFFFFFFu);
}
