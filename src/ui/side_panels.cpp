/*
 * Tests whether a screen point is clear of the HUD's fixed panels, runs the screen where the
 * player takes a robot, marks the other robots and holds the map preview textures. The robot
 * choice is split over two kinds of call: one reads the key and changes the game state, the other
 * only draws. It sets PlayerRobotIndex, which the marker loop then uses to leave out the player's
 * own robot. Loading and releasing the previews share one flag, so repeated loads do nothing until
 * a release.
 */
#include "ui/side_panels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "base/package.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "ui/orders_panel.h"
#include "world/game_world.h"

CTextureSlot mapPreviews[MAP_PREVIEW_SLOTS];
uint8_t mapPreviewsLoaded = 0;

namespace {

constexpr double kRobotChoicePollMs = 33.0;
constexpr float kLayoutWidth = 1024.0f;
constexpr float kRobotChoiceImageSize = 512.0f;

double robotChoicePollTime = 0.0;

bool InRect(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

}  // namespace

bool IsOutsideOrderPanels(float x, float y) {
    if (GuiEditorMode()) return true;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float sx = w / kLayoutWidth;
    const float sy = h / 768.0f;
    // The strip's height scales with the screen width, not its height: at 1920 x 1080 it is 375
    // pixels high and starts at y 705.
    if (y >= h - 200.0f * sx) return false;
    // The orders panel counts once it is fully shown.
    if (g_ordersPanel.alpha == 255 && InRect(x, y, 0, float(h / 2) - 170.0f * sy, 230.0f * sx, 410.0f * sy))
        return false;
    return true;
}

bool IsOutsideHUDPanels(float x, float y) {
    if (GuiEditorMode()) return true;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float sx = w / kLayoutWidth;
    if (y >= h - 200.0f * sx) return false;
    // This corner is in plain pixels and does not scale with the resolution, unlike the strip
    // above.
    if (InRect(x, y, 0, 0, 347, 131)) return false;
    return true;
}

void DrawRobotChoiceScreen(CGUI* gui, int32_t keysOnly) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float s = h / kRobotChoiceImageSize;
    const double now = GuiNow();
    // The keys are read by the frame's update (keysOnly 1); drawing only draws.
    if (keysOnly && now - robotChoicePollTime > kRobotChoicePollMs) {
        // Stamped whether or not Space is held, so the key is looked at once per interval, not
        // once per press.
        robotChoicePollTime = now;
        if (GuiKeyHeld(input::KEY_SPACE)) {
            GuiSetSpectatorMode(0);
            gui->m_spectatorOverlay = 0;
            robotChoiceActive = 0;
            // A row of the robot pool, whatever count the game was started with.
            const int32_t rows = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
            // The remainder gives 0 to rows - 1. With no rows the index becomes -1, which also
            // avoids a division by zero.
            PlayerRobotIndex = rows > 0 ? std::rand() % rows : -1;
            WriteLog("CGUI::[Robot %d taken]", PlayerRobotIndex);
        }
    }
    if (keysOnly) return;
    if (gfx::Device* device = GuiDevice()) {
        device->SetRenderState(gfx::RenderState::AlphaRef, 0);
        device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
        device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    }
    // The square picture is scaled to the full screen height and centred: at 1024 x 768 the scale
    // is 1.5 and the left edge lies at 128.
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_ROBOT_SELECTION].GetFlat(), nullptr, s, s, float(w / 2) - 256.0f * s,
                  float(h / 2) - 256.0f * s, 0xFFFFFFFFu);
}

int32_t RobotMarkerAlpha(float left, int32_t screenWidth) {
    const float third = float(screenWidth) / 3.0f;
    // A screen width of 0 would otherwise divide by zero below.
    if (third <= 0.0f) return 0;
    // On a 1200 pixel screen a third is 400, so a square starting at 800 is 200 from the centre
    // and gets half opacity.
    const float off = std::fabs(float(screenWidth / 2) - left) / third;
    return HudColourByte(1.0f - (off < 1.0f ? off : 1.0f));
}

void DrawRobotMarkers(CGUI* gui) {
    if (gui->m_menuActive) return;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const int32_t count = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
    for (int32_t i = 0; i < count; ++i) {
        if (i == PlayerRobotIndex) continue;
        const CRobot& robot = g_world.m_robots[i];
        const float point[3] = {robot.m_vPosition.x, robot.m_vPosition.y, robot.m_vPosition.z};
        // Checked before projecting, so a robot behind the camera gets no square.
        if (!HudInFront(point)) continue;
        float px = 0, py = 0;
        HudProject(point, &px, &py);
        const int32_t alpha = RobotMarkerAlpha(px - 2.0f, w);
        const uint32_t colour = robot.m_iTeam == 0 ? GuiArgb(alpha, 124, 255, 255) : GuiArgb(alpha, 255, 50, 50);
        GuiDrawRect(px - 2.0f, py - 2.0f, 3.0f, 3.0f, colour);
    }
}

void LoadMapPreviews() {
    if (mapPreviewsLoaded) return;
    // Releasing also resets the flag, so the flag may only be set after the loop.
    ReleaseMapPreviews();
    for (int k = 0; k < MAP_PREVIEWS_USED; ++k) {
        char path[64];
        // File numbers start at 2: slots 0 to 3 take 2.jpg to 5.jpg.
        std::snprintf(path, sizeof(path), "data\\heightmaps\\%d.jpg", k + 2);
        CPackage::LoadTexture(path, GuiPackage(), &mapPreviews[k], 1, 0xFFFF00FFu);
    }
    mapPreviewsLoaded = 1;
}

void ReleaseMapPreviews() {
    for (CTextureSlot& preview : mapPreviews) preview.Clear();
    mapPreviewsLoaded = 0;
}
