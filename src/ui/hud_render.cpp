// The HUD pass: the damage flash, the viewfinder or the damage direction, and
// at a limited rate the panels, bars, windows, spectator overlay and scoreboard
// drawn into the off-screen GUI surface, which is composited over the screen
// every frame.
#include "base/console_variables.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "ui/command_hud.h"
#include "ui/editor_panels.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/hud_spectator.h"
#include "ui/menu_state.h"
#include "ui/scoreboard.h"
#include "ui/side_panels.h"
#include "ui/traffic_graph.h"
#include "world/game_world.h"
#include "world/picking.h"
#include "world/robot_life.h"

#include <cmath>
#include <cstdio>

namespace {

// Starts far in the past so the first pass fills the surface at once.
double lastGuiRefresh = -1.0e9;

gfx::Texture* Texture(CGUI* gui, int member) { return gui->m_textures[member].GetFlat(); }

// The robot choice screen replaces the panels and bars while it is active, unless the menu is open
// or the game is over. Later calls draw over earlier ones, so the scoreboard comes last.
void DrawSurfaceContents(CGUI* gui) {
    if (robotChoiceActive && !gui->m_menuActive && !GuiGameOver()) {
        if (!gui->m_scoreboard) DrawRobotChoiceScreen(gui, 0);
    } else {
        DrawGUIPanels(gui);
        if (!gui->m_menuActive) DrawHUDBars(gui);
        if (!gui->m_menuActive) DrawGangFigures(gui);
        DrawGangCommandHud(gui);
    }
    // While watching, the overlay draws the marks, the help and the scoreboard.
    if (GuiSpectatorMode() && !robotChoiceActive && !gui->m_menuActive)
        DrawSpectatorOverlay(gui);
    else if (gui->m_scoreboard)
        DrawScoreboard(gui);
}

// Redirects drawing to the GUI surface and puts the device back as it was. The getters hand out
// references to the saved surfaces, so each one received is released at the end.
void RefreshGuiSurface(CGUI* gui, gfx::Device* device) {
    gfx::Surface* savedTarget = nullptr;
    gfx::Surface* savedDepth = nullptr;
    gfx::Viewport savedViewport{};
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    device->GetViewport(&savedViewport);
    gfx::Surface* surface = nullptr;
    if (!g_guiRenderTarget || gfx::Failed(g_guiRenderTarget->GetSurfaceLevel(0, &surface))) {
        // Cleared so that the tests below skip both the redirect and the release; the contents are
        // then drawn to the target already set.
        surface = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to get GUI surface!]");
    }
    if (surface) {
        device->SetRenderTarget(0, surface);
        // Only the screen's corner of the surface is composited; only it is cleared.
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        const gfx::Rect screen{0, 0, w, h};
        // Clears to colour 0 with alpha 0, so areas without panels let the scene through when the
        // surface is composited.
        device->Clear(1, &screen, gfx::kClearTarget, 0, 1.0f, 0);
    }
    DrawTrafficGraph();
    DrawSurfaceContents(gui);
    if (savedTarget) device->SetRenderTarget(0, savedTarget);
    if (savedDepth) device->SetDepthStencilSurface(savedDepth);
    // The viewport goes back last, because in Direct3D 9 setting a render target resets it.
    device->SetViewport(savedViewport);
    if (surface) surface->Release();
    if (savedTarget) savedTarget->Release();
    if (savedDepth) savedDepth->Release();
}

// The narrow view from the gun: the other robots' markers, the scope and its
// range to the ground point under the screen's centre.
void DrawViewfinder(CGUI* gui, const CRobot& robot, int32_t w, int32_t h) {
    DrawRobotMarkers(gui);
    // Scales the 256 pixel image to the full screen height and centres it: a height of 1024 gives
    // a scale of 4 and starts 512 left of the middle.
    const float s = float(h) / 256.0f;
    const float left = float(w) / 2 - 128 * s, top = float(h) / 2 - 128 * s;
    GuiDrawSprite(Texture(gui, GUI_TEXTURE_VIEWFINDER_OVERLAY), nullptr, s, s, left, top, 0xFFFFFFFFu);
    // The square scope leaves a strip at each side, painted black. On a 1280 x 1024 screen each
    // strip is 128 wide.
    const float margin = float(w - h) / 2;
    GuiDrawRect(0, 0, margin, float(h), 0xFF000000u);
    GuiDrawRect(float(w) - margin, 0, margin, float(h), 0xFF000000u);
    const uint32_t team = HudTeamColour(robot.m_iTeam, 255);
    GuiDrawSprite(Texture(gui, GUI_TEXTURE_VIEWFINDER_HUD), nullptr, s, s, left, top, team);
    char text[48];
    // The ground point the frame picks under the screen's centre.
    const float* ground = CursorWorldPoint;
    // An x of -9999 marks that no ground point was found, so no range can be worked out.
    if (ground[0] == -9999.0f) {
        std::snprintf(text, sizeof(text), "[ RANGE TO TARGET: N/A ]");
    } else {
        const Vec3& p = robot.m_vPosition;
        // The range runs from the robot's position, not from the camera, unlike the distances in
        // the labels.
        const float dx = ground[0] - p.x, dy = ground[1] - p.y, dz = ground[2] - p.z;
        std::snprintf(text, sizeof(text), "[ RANGE TO TARGET: %dm ]",
                      int32_t(HUD_METRES_PER_UNIT * std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
    GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], left + 37 * s, top + 171 * s, team, text);
}

void DrawDamageDirection(CGUI* gui, int32_t w, int32_t h) {
    float sx = 0, sy = 0;
    // damageIndicator and damageSource: set by the world when the player's robot is hit.
    const float source[3] = {damageSource.x, damageSource.y, damageSource.z};
    const bool inFront = HudInFront(source);
    // A source behind the camera isn't projected; sx stays 0 and goes unread, as
    // DamageOverlayImage then returns 3 at once.
    if (inFront) HudProject(source, &sx, &sy);
    const int32_t image = DamageOverlayImage(inFront, sx, w);
    const float s = float(h) / 256.0f;
    // The image number counts from 1, so the four overlay textures must have consecutive indices.
    GuiDrawSprite(Texture(gui, GUI_TEXTURE_DAMAGE_OVERLAY_1 + image - 1), nullptr, s, s, float(w) / 2 - 128 * s,
                  float(h) / 2 - 128 * s, 0xC8FFFFFFu);
}

// Guards each use of PlayerRobotIndex as an index into m_robots in this pass.
bool DrivingRobot() { return PlayerRobotIndex >= 0 && PlayerRobotIndex < WORLD_ROBOT_COUNT; }

}  // namespace

// The fast interval applies when no actor is controlled or the menu is open; otherwise the surface
// is redrawn at the other rate and reused between refreshes.
double GuiRefreshInterval(const CGUI* gui) {
    return ControlledActor == nullptr || gui->m_menuActive ? HUD_FAST_REFRESH_MS : HUD_REFRESH_MS;
}

// The flash, the viewfinder and the damage direction go straight to the screen on each pass, while
// the GUI surface is refreshed at intervals. The editor and the viewfinder return early, so the
// surface isn't shown with them.
void RenderHUD(CGUI* gui) {
    gfx::Device* device = GuiDevice();
    if (!device || GuiConsoleOpen() || ConsoleVariables[GV_FREELOOK].value == 1.0f) return;
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::AlphaFunc, gfx::kCmpGreaterEqual);
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    // Falls by a fixed step per pass and stops at 0: 20 becomes 5, then 0. Its speed therefore
    // follows the frame rate.
    damageFlash = damageFlash - 15 > 0 ? damageFlash - 15 : 0;
    GuiDrawRect(0, 0, float(w), float(h), GuiArgb(damageFlash, 255, 0, 0));
    // Taken before the first function that projects points, so markers and labels of this pass use
    // the same camera.
    CaptureHudTransforms(device);
    if (GuiEditorMode()) {
        DrawEditorPanels(gui);
        DrawWindowFrames(gui);
        return;
    }
    if (g_zoom && DrivingRobot()) {
        DrawViewfinder(gui, g_world.m_robots[PlayerRobotIndex], w, h);
        return;
    }
    if (DrivingRobot() && damageIndicator >= 0.02f) DrawDamageDirection(gui, w, h);
    const double now = GuiNow();
    // The second test covers a clock that jumped back; without it the surface would stay unchanged
    // until the time caught up.
    if (now - lastGuiRefresh >= GuiRefreshInterval(gui) || now < lastGuiRefresh) {
        RefreshGuiSurface(gui, device);
        lastGuiRefresh = now;
    }
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // Takes only the corner that was cleared and drawn, at a scale of 1, so one surface pixel
    // covers one screen pixel.
    const gfx::Rect source{0, 0, w, h};
    GuiDrawSprite(g_guiRenderTarget, &source, 1, 1, 0, 0, 0xFFFFFFFFu);
}
