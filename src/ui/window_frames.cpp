// The window frames: body, skin pieces of the title bar and edges, the controls
// in two passes (open drop-down lists last) and the title; minimised windows as
// tabs at the bottom right.
#include <cstring>

#include "net/client.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"

namespace {

// These limit the stored window.fadeAlpha, while the frame and the controls are drawn with the
// kAlpha pair below.
constexpr int kFadeTop = 235;
constexpr int kFadeBack = 190;
constexpr int kAlphaTop = 245;
constexpr int kAlphaBack = 220;
constexpr int kTitleChars = 13;

void Skin(CGUI* gui, gfx::Rect source, float x, float y, float scaleX, float scaleY, uint32_t colour) {
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_WINDOW_SKIN].GetFlat(), &source, scaleX, scaleY, x, y, colour);
}

// The corner and end pieces keep their size and one-pixel strips are stretched between them. With
// w = 200 the left piece covers 0 to 15, the top strip is scaled by 179 and ends at 194, and the
// right piece is drawn after it, so it covers the overlap.
void DrawFrame(CGUI* gui, const CGUIWindow& window, int alpha) {
    const float x = window.x, y = window.y, w = window.width, h = window.height;
    GuiDrawRect(x + 2, y + 2, w - 4, h - 4, GuiArgb(alpha, 0, 0, 0));
    const uint32_t c = GuiArgb(alpha, 240, 240, 240);
    Skin(gui, {0, 0, 15, 24}, x, y, 1, 1, c);
    Skin(gui, {300, 0, 301, 24}, x + 15, y, w - 21, 1, c);
    // Each right end is as wide as its offset from the right border (23, 8 or 37 pixels), so all
    // three finish exactly at x + w. Change a source rectangle and its offset together.
    if (window.frameStyle == FRAME_CLOSABLE)
        Skin(gui, {489, 0, 512, 24}, x + w - 23, y, 1, 1, c);
    else if (window.frameStyle == FRAME_FIXED)
        Skin(gui, {504, 0, 512, 24}, x + w - 8, y, 1, 1, c);
    else
        Skin(gui, {475, 0, 512, 24}, x + w - 37, y, 1, 1, c);
    // The 30 is the 24 rows of the title bar plus the 6 of the bottom edge, so the sides fill just
    // the gap between them.
    Skin(gui, {0, 24, 6, 25}, x, y + 24, 1, h - 30, c);
    Skin(gui, {506, 24, 512, 25}, x + w - 6, y + 24, 1, h - 30, c);
    Skin(gui, {0, 250, 6, 256}, x, y + h - 6, 1, 1, c);
    Skin(gui, {506, 250, 512, 256}, x + w - 6, y + h - 6, 1, 1, c);
    Skin(gui, {6, 250, 7, 256}, x + 6, y + h - 6, w - 12, 1, c);
}

void DrawControl(CGUI* gui, int32_t slot, int32_t index, int alpha) {
    const CGUIWindow& window = gui->m_windows[slot];
    const CGUIControl& control = window.controls[index];
    DrawWindowContents(gui, control.width, control.kind, control.state, alpha, control.lastItem, slot, index,
                       window.x + control.x, window.y + control.y);
}

bool IsOpenList(const CGUIControl& control) { return control.kind == CONTROL_DROPDOWN && control.state == 1; }

// False when the lobby panel ends the whole pass (no game connection, or in a game).
bool DrawControls(CGUI* gui, int32_t slot, int alpha) {
    const CGUIWindow& window = gui->m_windows[slot];
    const int32_t count = window.controlCount < GUI_CONTROL_SLOTS ? window.controlCount : GUI_CONTROL_SLOTS;
    for (int32_t i = 0; i < count; ++i) {
        if (IsOpenList(window.controls[i])) continue;
        DrawControl(gui, slot, i, alpha);
        // Tested after the panel is drawn. Returning here leaves out this window's later controls,
        // its open lists and its title, and the caller then skips the windows higher in the
        // z-order.
        if (window.controls[i].kind == PANEL_LOBBY &&
            (!g_client.IsConnected() || g_client.m_state == CLIENT_STATE_IN_GAME))
            return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (IsOpenList(window.controls[i])) DrawControl(gui, slot, i, alpha);
    }
    return true;
}

void DrawTitle(CGUI* gui, const CGUIWindow& window, bool top) {
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    // Centres the title from a whole-pixel middle: x = 100, width 300 and a text 80 wide give 250
    // - 40 = 210.
    const float x = float(int32_t(window.x + window.width / 2) - GuiTextWidth(font, window.title) / 2);
    const float y = window.y + 8;
    if (top) {
        GuiDrawText(font, x + 1, y + 1, GuiArgb(240, 0, 0, 0), window.title);
        GuiDrawText(font, x, y, GuiArgb(240, 255, 255, 255), window.title);
    } else {
        GuiDrawText(font, x, y, GuiArgb(160, 128, 128, 128), window.title);
    }
}

void DrawMinimisedTab(CGUI* gui, const CGUIWindow& window, int k) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    // Tabs are 25 high at a spacing of 30, so a gap of 5 stays between them. On a 1024 by 768
    // screen tab 0 lies at (896, 694) and tab 1 at (896, 664).
    Skin(gui, {389, 103, 512, 128}, float(w - 128), float(h - 30 * k - 74), 1, 1, GuiArgb(235, 240, 240, 240));
    char label[kTitleChars + 1];
    // Short titles are padded with spaces to 13 characters and longer ones are cut. The terminator
    // is set separately because the copy below brings none.
    std::memset(label, ' ', kTitleChars);
    label[kTitleChars] = 0;
    size_t length = std::strlen(window.title);
    std::memcpy(label, window.title, length < size_t(kTitleChars) ? length : size_t(kTitleChars));
    GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], float(w - 119), float(h - 30 * k - 69), GuiArgb(200, 0, 0, 0), label);
}

}  // namespace

void DrawWindowFrames(CGUI* gui) {
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    const int32_t count = gui->m_openCount < GUI_WINDOW_SLOTS ? gui->m_openCount : GUI_WINDOW_SLOTS;
    // The last entry is the front window. If it is minimised, no open window gets the front look.
    const int32_t top = count > 0 ? gui->m_zOrder[count - 1] : -1;
    const float step = float(11.0 * GuiFrameFactor());
    int minimised = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = gui->m_zOrder[i];
        if (slot < 0 || slot >= GUI_WINDOW_SLOTS) continue;
        CGUIWindow& window = gui->m_windows[slot];
        if (window.openState == WINDOW_MINIMISED) {
            DrawMinimisedTab(gui, window, minimised++);
            continue;
        }
        if (window.openState != WINDOW_OPEN) continue;
        const bool isTop = slot == top;
        if (isTop || GuiEditorMode()) {
            // At a frame factor of 1 the step is 11, so a rise from 190 goes 201, 212, 223, 234
            // and is then cut to 235.
            window.fadeAlpha = int32_t(window.fadeAlpha + step);
            if (window.fadeAlpha > kFadeTop) window.fadeAlpha = kFadeTop;
        } else {
            window.fadeAlpha = int32_t(window.fadeAlpha - step);
            if (window.fadeAlpha < kFadeBack) window.fadeAlpha = kFadeBack;
        }
        const int alpha = isTop ? kAlphaTop : kAlphaBack;
        DrawFrame(gui, window, alpha);
        if (!DrawControls(gui, slot, alpha)) return;
        DrawTitle(gui, window, isTop);
    }
}
