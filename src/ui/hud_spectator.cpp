/*
 * Runs the spectator's view: entering and leaving it, choosing the robot to follow, and drawing
 * the overlay with its help texts. The mode and target are shared through g_spectator, which
 * DrawSpectatorOverlay reads on each draw. SpectatorHelpLines turns them into plain line records,
 * and the overlay then centres and draws these, so the wording and layout are kept apart from the
 * drawing. Starting and stopping both close the open windows and reset the zoom blend.
 */
#include "ui/hud_spectator.h"

#include <cstdio>

#include "net/client.h"
#include "render/texture_font.h"
#include "ui/chat_box.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "ui/scoreboard.h"
#include "ui/unit_labels.h"
#include "world/game_world.h"
#include "world/gang.h"

// Starts in free look with target 0; both times lie far in the past, so no earlier event seems
// recent.
SpectatorState g_spectator{SPECTATOR_FREE_LOOK, 0, -1.0e9, -1.0e9};

namespace {

constexpr uint32_t kShadow = 0xC8000000u;
constexpr uint32_t kText = 0xC8FFFFFFu;

// Font 0 is the global font, 1 the small one, and any other number falls to the large one.
CTextureFont* HelpFont(CGUI* gui, int32_t font) {
    if (font == 0) return g_pFont;
    return gui->m_fonts[font == 1 ? GUI_FONT_ARIAL_7 : GUI_FONT_IMPACT_24];
}

}  // namespace

// Checks the range only; the robot in that slot may be out of use.
bool SpectatorTargetValid(int32_t target) { return target >= 0 && target < WORLD_ROBOT_COUNT; }

// Returns the lowest slot in use, or -1 when there is none.
int32_t FirstSpectatorTarget() {
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i)
        if (g_world.m_robots[i].m_bInUse) return i;
    return -1;
}

int32_t CycleSpectatorTarget(int32_t current, int32_t step) {
    if (!SpectatorTargetValid(current)) current = 0;
    int32_t i = current;
    for (int32_t k = 0; k < WORLD_ROBOT_COUNT; ++k) {
        // Adding the count keeps the remainder from going negative: from slot 0 a step of -1 gives
        // the last slot. The step must not be below minus the count.
        i = (i + step + WORLD_ROBOT_COUNT) % WORLD_ROBOT_COUNT;
        if (g_world.m_robots[i].m_bInUse) return i;
    }
    // With a step of 1 or -1 the loop visits each slot once and the current one last, so a lone
    // robot is found again and -1 means that none is in use.
    return -1;
}

// The follow line points into followText, so that buffer must live as long as the lines are used.
// In free look the buffer isn't written.
int32_t SpectatorHelpLines(int32_t subMode, int32_t target, char* followText, int followTextSize,
                           SpectatorHelpLine* lines, int32_t capacity) {
    SpectatorHelpLine all[5];
    int32_t n = 0;
    all[n++] = {"Spectator Mode", 105, 106, kShadow, kText, 0};
    all[n++] = {"Press 'Escape' to Leave game. | Press 'Space Bar' to change spectator modes | Press 'TAB' For scores",
                13,
                14,
                kShadow,
                kText,
                1};
    if (subMode == SPECTATOR_FREE_LOOK) {
        all[n++] = {"Freelook", 98, 100, kShadow, 0xFFFFFFFFu, 2};
        all[n++] = {"Use WASD keys to fly around the map, LEFT SHIFT for 2X speed.", 29, 30, kShadow, kText, 1};
    } else if (subMode == SPECTATOR_FOLLOW) {
        // Slots count from 0 but are shown from 1, so target 0 reads "# 1".
        std::snprintf(followText, size_t(followTextSize), "Currently following # %d", target + 1);
        all[n++] = {"Follow", 98, 100, 0xFF000000u, 0xFFFFFFFFu, 2};
        all[n++] = {"Use Left/Right Mouse buttons to cycle camera target.", 29, 30, kShadow, kText, 1};
        all[n++] = {followText, 46, 47, kShadow, kText, 1};
    }
    // A smaller capacity drops the last lines and never writes past the caller's array.
    const int32_t count = n < capacity ? n : capacity;
    for (int32_t k = 0; k < count; ++k) lines[k] = all[k];
    return count;
}

void DrawSpectatorOverlay(CGUI* gui) {
    // All three kinds of marks finish pass 0 before any starts pass 1, so whatever pass 1 draws
    // lies over pass 0 of every kind.
    for (uint8_t pass = 0; pass < 2; ++pass) {
        DrawUnitMarkers(gui, pass);
        DrawDistanceMarkers(gui, pass);
        DrawUnitLabels(gui, pass);
    }
    DrawFloatingNotifications(gui);
    if (gui->m_scoreboard) DrawScoreboard(gui);
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    char followText[48];
    SpectatorHelpLine lines[5];
    const int32_t count =
        SpectatorHelpLines(g_spectator.subMode, g_spectator.target, followText, sizeof(followText), lines, 5);
    for (int32_t k = 0; k < count; ++k) {
        CTextureFont* font = HelpFont(gui, lines[k].font);
        const float x = float(w / 2 - GuiTextWidth(font, lines[k].text) / 2);
        // Heights are counted up from the bottom edge, and each line brings its own shadow offset:
        // 106 and 105 put the shadow one pixel lower.
        GuiDrawText(font, x + 1.0f, float(h - lines[k].shadowUp), lines[k].shadowColour, lines[k].text);
        GuiDrawText(font, x, float(h - lines[k].textUp), lines[k].colour, lines[k].text);
    }
    if (!g_client.IsConnected())
        GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], 77.0f, 45.0f, 0xA0FFFFFFu,
                    "Chat disabled in Offline/Practice mode");
    else
        DrawChatBox(gui, 0, 0, 0.0f, 0.0f);
}

// Resets the mode to free look but keeps the old target. The local gang leaves the game only if
// PLAYER_GANG is a valid index.
void StartSpectating(CGUI* gui) {
    zoomBlend = 1.0f;
    GuiSetSpectatorMode(1);
    g_spectator.subMode = SPECTATOR_FREE_LOOK;
    CloseAllWindows(gui);
    if (PLAYER_GANG >= 0 && PLAYER_GANG < WORLD_GANG_COUNT) LeaveGame(&g_world.m_gangs[PLAYER_GANG]);
}

// Leaves g_spectator as it is, since StartSpectating sets the mode afresh. The GUI state is reset
// after the windows are closed.
void StopSpectating(CGUI* gui) {
    zoomBlend = 1.0f;
    GuiSetSpectatorMode(0);
    CloseAllWindows(gui);
    ResetGUIState(gui);
}
