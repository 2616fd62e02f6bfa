/*
 * Shows a ring of numbered choices around an actor's head and acts on the number keys.
 * DrawRadialMenu is the frame's entry point: it rebuilds the entries, lets RadialMenuInput act on
 * a held key, moves the fade and then draws if the head is in front of the camera. The state lives
 * in g_radialMenu, which the code that builds the entries and carries out the actions shares. A
 * target index of 0 or more marks the menu as alive, and it outlasts m_bOpen until the fade has
 * run out.
 */
#include "ui/radial_menu.h"

#include <cstdio>

#include "base/log.h"
#include "platform/input/key_codes.h"
#include "ui/command_textures.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/street_dialogue.h"
#include "world/world_links.h"

namespace {

constexpr float kHeadHeight = 1.2f;
constexpr float kBackdropHalf = 256.0f;
constexpr float kLabelDrop = 3.0f;
// Corners are measured from the backdrop's top-left and run clockwise from the top, while kLabels
// is measured from the centre. Entry 0 has its button at 216 - 256 = -40 and 167 - 256 = -89 from
// the centre, and its text at -31 and -82 + 3 = -79, so the text starts 9 pixels right of and 10
// below the button's corner.
const float kButtons[RADIAL_MENU_ENTRIES][2] = {{216, 167}, {290, 204}, {326, 240}, {290, 274},
                                                {215, 316}, {142, 274}, {106, 240}, {142, 205}};
const float kLabels[RADIAL_MENU_ENTRIES][2] = {{-31, -82}, {48, -44},  {79, -8},   {48, 27},
                                               {-31, 65},  {-105, 27}, {-141, -9}, {-105, -44}};

// Radians, advanced once per drawn frame and not reset on opening; a full turn takes 120 drawn
// frames.
float g_spin = 0.0f;

}  // namespace

bool RadialSlot(int32_t entry, float button[2], float label[2]) {
    if (entry < 0 || entry >= RADIAL_MENU_ENTRIES) return false;
    for (int k = 0; k < 2; ++k) {
        button[k] = kButtons[entry][k];
        label[k] = kLabels[entry][k];
    }
    return true;
}

bool OpenRadialMenuOnActor(int32_t row) {
    // The range test has to come before the row is used as an index. A free slot is refused, as is
    // the steered actor himself.
    if (!ControlledActor || row < 0 || row >= WORLD_ACTOR_COUNT || &g_world.m_actors[row] == ControlledActor ||
        !g_world.m_actors[row].m_bInUse)
        return false;
    OpenRadialMenu(RADIAL_LEVEL_MAIN, row);
    BuildRadialMenu();
    WriteLog("CGUI::[Radial menu opened on actor %d with %d entries]", row, g_radialMenu.m_iCount);
    return true;
}

bool RadialMenuTakesKeys() { return g_radialMenu.m_iTarget >= 0 && ControlledActor; }

void RadialMenuInput() {
    RadialMenu& menu = g_radialMenu;
    // Without the interval a held key would act on every frame.
    if (WorldNow() - menu.m_fLastAction < RADIAL_ACTION_INTERVAL_MS) return;
    for (int32_t n = 1; n <= RADIAL_MENU_ENTRIES; ++n) {
        // This relies on the key codes of the digits being consecutive. The lowest usable number
        // wins when several keys are held, since the loop returns after one action.
        if (!GuiKeyHeld(input::KEY_1 + n - 1) || menu.m_iCount < n || !menu.m_Entries[n - 1].enabled) continue;
        // Level and entry are taken before the action runs, because the action can switch the
        // level.
        const int32_t level = menu.m_iLevel;
        const RadialMenuEntry entry = menu.m_Entries[n - 1];
        WriteLog("CGUI::[Radial menu entry %d '%s' chosen]", n, entry.text);
        RadialMenuAction(entry.action);
        menu.m_iHover = n - 1;
        // Written only on a real change, so an action that stays on the level keeps the earlier
        // value.
        if (menu.m_iLevel != level) menu.m_iPrevLevel = level;
        return;
    }
}

void DrawRadialMenu(CGUI* gui) {
    RadialMenu& menu = g_radialMenu;
    if (menu.m_iTarget < 0 && menu.m_iAlpha <= 0) return;
    // Keys are read while the menu fades out too: a held key acts again after
    // the interval for as long as the target stays.
    BuildRadialMenu();
    RadialMenuInput();
    // Fading in from 0 takes 26 frames, the last step being cut from 260 to 255. Fading out from
    // 255 passes 5 and ends at -5, and the frame after that drops the target; this is why the
    // alpha is clamped again before it is used in a colour.
    if (menu.m_bOpen) {
        menu.m_iAlpha = menu.m_iAlpha + RADIAL_FADE_STEP > 255 ? 255 : menu.m_iAlpha + RADIAL_FADE_STEP;
    } else if (menu.m_iAlpha < 1) {
        menu.m_iTarget = menu.m_iHover = -1;
        menu.m_iAlpha = 0;
        return;
    } else {
        menu.m_iAlpha -= RADIAL_FADE_STEP;
    }
    // The test at the top lets a negative target through while the alpha is above 0, so the index
    // is checked before the array is read.
    if (menu.m_iTarget < 0 || menu.m_iTarget >= WORLD_ACTOR_COUNT) return;
    const CActor& target = g_world.m_actors[menu.m_iTarget];
    const float head[3] = {target.m_vPosition[0], target.m_vPosition[1] + kHeadHeight, target.m_vPosition[2]};
    if (!HudInFront(head)) return;
    float px = 0, py = 0;
    HudProject(head, &px, &py);
    const int32_t alpha = menu.m_iAlpha < 0 ? 0 : menu.m_iAlpha;
    g_spin += RADIAL_SPIN_PER_FRAME;
    GuiDrawRotatedSprite(CommandTexture(COMMAND_TEXTURE_RADIAL_MENU), nullptr, 1.0f, px - kBackdropHalf,
                         py - kBackdropHalf, kBackdropHalf, kBackdropHalf, g_spin, GuiArgb(alpha, 255, 255, 255));
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    gfx::Texture* button = CommandTexture(COMMAND_TEXTURE_RADIAL_BUTTON);
    for (int32_t i = 0; i < menu.m_iCount && i < RADIAL_MENU_ENTRIES; ++i) {
        const RadialMenuEntry& entry = menu.m_Entries[i];
        // The chosen entry is lifted by 128, so it stays visible longest in a fade. A disabled
        // entry gets half the alpha even if it is the one last chosen.
        const int32_t chosenAlpha = alpha + 128 > 255 ? 255 : alpha + 128;
        const uint32_t colour = !entry.enabled       ? GuiArgb(alpha / 2, 255, 255, 255)
                                : i == menu.m_iHover ? GuiArgb(chosenAlpha, 200, 0, 0)
                                                     : GuiArgb(alpha, 255, 255, 255);
        GuiDrawSprite(button, nullptr, 1.0f, 1.0f, px - kBackdropHalf + kButtons[i][0],
                      py - kBackdropHalf + kButtons[i][1], colour);
        char text[RADIAL_ENTRY_TEXT + 8];
        std::snprintf(text, sizeof(text), "%d) %s", i + 1, entry.text);
        GuiDrawText(font, px + kLabels[i][0], py + kLabels[i][1] + kLabelDrop,
                    GuiArgb(entry.enabled ? alpha : alpha / 2, 255, 255, 255), text);
    }
    int32_t tw = 0, th = 0;
    GuiTextSize(font, menu.m_szTitle, &tw, &th);
    GuiDrawText(font, px - float(tw / 2), py - float(th / 2), GuiArgb(alpha, 255, 255, 255), menu.m_szTitle);
}
