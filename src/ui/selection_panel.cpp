// The selection panel: what the player has selected, and the recruit button
// of the gang's headquarters.
#include "ui/selection_panel.h"

#include <cstdio>

#include "city/city.h"
#include "net/client.h"
#include "render/render_group.h"
#include "ui/business_types.h"
#include "ui/command_textures.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/gang_game.h"
#include "world/picking.h"
#include "world/territory.h"
#include "world/world_links.h"

float SelectedBuildingTile[2] = {-1.0f, -1.0f};
// Far enough in the past that the first press passes the guard and the button is not drawn pressed
// at the start.
double lastRecruitTime = -1.0e9;

namespace {

// Both axes are scaled by the screen's width against this layout, so the panel keeps its
// proportions and its vertical place does not depend on the screen's height.
constexpr float kLayoutWidth = 1024.0f;
constexpr int32_t kPortraitGroup = 0;  // the render group whose texture holds the portraits
constexpr uint32_t kCaption = 0xC8C8C8C8u;
constexpr uint32_t kTitle = 0xFFC8C8C8u;
constexpr float kNoPosition[3] = {0.0f, 0.0f, 0.0f};
constexpr int32_t kHireOrder = 13;

// The panel's rectangle and centre in pixels, with the factor sx that turns layout units into
// pixels. It is worked out anew on each use, so a change of resolution needs no extra handling.
struct Panel {
    float sx, left, top, width, height, cx, cy;
};

Panel CurrentPanel() {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    float r[4];
    SelectionPanelRect(w, r);
    const float sx = float(w) / kLayoutWidth;
    return {sx, r[0], r[1], r[2], r[3], r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
}

void Centred(CTextureFont* font, float px, float py, uint32_t colour, const char* text) {
    int32_t tw = 0, th = 0;
    GuiTextSize(font, text, &tw, &th);
    GuiDrawText(font, px - float(tw / 2), py - float(th / 2), colour, text);
}

// The selection flag counts only on a slot in use. DrawGangsters applies the same test, which
// keeps its running index below this count.
int32_t SelectedCount() {
    int32_t count = 0;
    for (const CActor& actor : g_world.m_actors)
        if (actor.m_bInUse && actor.m_bSelected) ++count;
    return count;
}

bool BuildingSelected() { return SelectedBuildingTile[0] >= 0.0f && SelectedBuildingTile[1] >= 0.0f; }

// AtOwnHeadquarters calls this before it knows that a building is selected, so GetTile is also
// asked for tile (-1, -1). The result is tested for null before it is read.
const MapTile* SelectedTile() {
    return GetTile(&g_city, int32_t(SelectedBuildingTile[0]), int32_t(SelectedBuildingTile[1]));
}

int32_t SelectedTileOwner() {
    return TerritoryOwner(&g_city, int32_t(SelectedBuildingTile[0]), int32_t(SelectedBuildingTile[1]));
}

// Selected gangsters rule the button out because DrawSelectionPanel then shows portraits in its
// place; without that test a button that is not on screen would take the click.
bool AtOwnHeadquarters() {
    const MapTile* tile = SelectedTile();
    return SelectedCount() == 0 && BuildingSelected() && tile && SelectedTileOwner() == LocalGangIndex() &&
           tile->businessKind == BUSINESS_TYPE_HEADQUARTERS;
}

// Shared by the drawing and the cursor test, so that the picture and the clickable area stay
// together.
void RecruitButtonPlace(const Panel& p, float* x, float* y) {
    *x = p.left + 168.0f * p.sx;
    *y = p.top + 5.0f * p.sx;
}

bool CursorOnRecruitButton(const Panel& p) {
    float x = 0, y = 0;
    RecruitButtonPlace(p, &x, &y);
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    // The button's cell is 64 layout units wide, which makes 80 pixels on a screen 1280 wide; the
    // edges count as inside.
    const float side = 64.0f * p.sx;
    return float(cx) >= x && float(cx) <= x + side && float(cy) >= y && float(cy) <= y + side;
}

// The gang's colour channels run from 0 to 1 and are cut to whole steps, so 0.5 becomes 127.
uint32_t GangArgb(const CGang& gang, int32_t alpha) {
    return GuiArgb(alpha, int32_t(gang.colour[0] * 255.0f), int32_t(gang.colour[1] * 255.0f),
                   int32_t(gang.colour[2] * 255.0f));
}

void DrawBuilding(CGUI* gui, const Panel& p, uint8_t pass) {
    const MapTile* tile = SelectedTile();
    const int32_t gangIndex = LocalGangIndex();
    const CGang* gang = GangAt(gangIndex);
    // A tile of another gang, a missing tile or a missing gang gives only the text of pass 1. The
    // code below can rely on both pointers.
    if (!tile || !gang || SelectedTileOwner() != gangIndex) {
        if (pass == 1)
            Centred(gui->m_fonts[GUI_FONT_VERDANA_11_BOLD], p.cx, p.cy + 35.0f * p.sx, kCaption,
                    "Not in your Territory");
        return;
    }
    const bool headquarters = tile->businessKind == BUSINESS_TYPE_HEADQUARTERS;
    if (pass == 0) {
        // The box is four layout units larger each way than the 80 x 60 picture laid two pixels
        // inside it, so the gang's colour shows as a border.
        GuiDrawRect(p.left, p.top, 1.3f * 84.0f * p.sx, 1.3f * 64.0f * p.sx, GangArgb(*gang, 255));
        const int32_t type = tile->businessKind;
        // The atlas has three cells of 80 x 60 to a row. Type 5 is column 2 of row 1, which gives
        // x 160 to 240 and y 60 to 120.
        const gfx::Rect cell{80 * (type % 3), 60 * (type / 3), 80 * (type % 3) + 80, 60 * (type / 3) + 60};
        GuiDrawSprite(CommandTexture(COMMAND_TEXTURE_BUILDING_ATLAS), &cell, 1.3f * p.sx, 1.3f * p.sx, p.left + 2,
                      p.top + 2, 0xFFFFFFFFu);
        if (headquarters) {
            // The pressed look lasts 200 ms and the guard 400 ms, so the button looks raised again
            // before it accepts another press.
            const bool pressed = GuiNow() - lastRecruitTime < RECRUIT_PRESSED_MS;
            const gfx::Rect button{pressed ? 64 : 0, 0, pressed ? 128 : 64, 64};
            float x = 0, y = 0;
            RecruitButtonPlace(p, &x, &y);
            GuiDrawSprite(CommandTexture(COMMAND_TEXTURE_RECRUIT), &button, p.sx, p.sx, x, y,
                          CursorOnRecruitButton(p) ? 0xFF808080u : 0xFFFFFFFFu);
        }
        return;
    }
    char text[96];
    std::snprintf(text, sizeof(text), "Building Selected : %s", BusinessTypeName(tile->businessKind));
    Centred(gui->m_fonts[GUI_FONT_ARIAL_7], p.cx, p.cy + 40.0f * p.sx, kCaption, text);
    if (headquarters)
        Centred(gui->m_fonts[GUI_FONT_ARIAL_7], p.cx + 59.0f * p.sx, p.cy + 25.0f * p.sx, kCaption,
                "Recruit Gangster $2,000");
}

void DrawGangsters(CGUI* gui, const Panel& p, int32_t count, uint8_t pass) {
    if (pass == 1) {
        char text[48];
        std::snprintf(text, sizeof(text), "%d Gangster(s) Selected", count);
        Centred(gui->m_fonts[GUI_FONT_VERDANA_11_BOLD], p.cx, p.cy - 10.0f * p.sx, kTitle, text);
        return;
    }
    gfx::Texture* portraits = g_renderGroupTable[kPortraitGroup].colourTexture.GetFlat();
    int32_t k = 0;
    for (const CActor& actor : g_world.m_actors) {
        if (!actor.m_bInUse || !actor.m_bSelected) continue;
        // The portraits share a fixed width and overlap when there are many. With sx = 1 and ten
        // selected they start (259 - 22) / 10 = 23.7 pixels apart, a little less than their width
        // of 32 x 0.8 = 25.6.
        const float x = p.left + float(k) * (259.0f * p.sx - 22.0f) / float(count);
        const float y = p.top;
        ++k;
        // The actor's kind picks a 32-pixel column in the texture's top row.
        const gfx::Rect cell{32 * actor.m_iKind, 0, 32 * actor.m_iKind + 32, 32};
        GuiDrawSprite(portraits, &cell, 0.8f, 0.8f, x, y, 0xFFFFFFFFu);
        const float barX = x + 16.0f * p.sx - 8.0f, barY = y + 17.0f * p.sx - 16.0f;
        GuiDrawRect(barX, barY, 17, 3, 0xBE000000u);
        // Clamped so that the bar stays inside its 15-pixel frame; a health of 50 gives 7.5
        // pixels, and anything above 100 shows as full.
        int32_t health = actor.m_iHealth < 0 ? 0 : actor.m_iHealth > 100 ? 100 : actor.m_iHealth;
        GuiDrawRect(barX + 1, barY + 1, 15.0f * float(health) / 100.0f, 1, 0xFF00FF00u);
    }
}

}  // namespace

// A screen 1280 wide has sx = 1.25, which puts the panel at 940, 807.5 with a size of 323.75 x
// 140.
void SelectionPanelRect(int32_t screenWidth, float out[4]) {
    const float sx = float(screenWidth) / kLayoutWidth;
    out[0] = 752.0f * sx;
    out[1] = 646.0f * sx;
    out[2] = 259.0f * sx;
    out[3] = 112.0f * sx;
}

void UpdateSelectionPanel(CGUI* gui) {
    if (gui->m_menuActive || !GuiButtonDown(0) || !AtOwnHeadquarters()) return;
    const Panel p = CurrentPanel();
    CGang* gang = GangAt(LocalGangIndex());
    const double now = GuiNow();
    if (!gang || gang->money <= RECRUIT_PRICE || now - lastRecruitTime < RECRUIT_GUARD_MS || !CursorOnRecruitButton(p))
        return;
    // Set before the outcome is known, so a hire that fails below also starts the guard and shows
    // the button pressed.
    lastRecruitTime = now;
    // Online only the order is sent: the gang and its money are not changed here, and the message
    // below does not wait for an answer.
    if (g_client.IsConnected()) {
        SendClientOrderPacket(kHireOrder, CursorWorldPoint[0], CursorWorldPoint[2], 0, 0, 0, 0);
    } else {
        GangMember templ;
        MakeGangsterTemplate(gang, LocalGangIndex(), &templ);
        // Any result other than 0 means that no member was added. Leaving here keeps the money,
        // which is taken only after success.
        if (AddGangMember(gang, &templ, 0) != 0) return;
        gang->money -= RECRUIT_PRICE;
    }
    PostGameMessage("Recruited new gang member.", 0, kNoPosition);
}

void DrawSelectionPanel(CGUI* gui, uint8_t pass) {
    if (gui->m_menuActive || GuiSpectatorMode() || GuiEditorMode()) return;
    const Panel p = CurrentPanel();
    const int32_t count = SelectedCount();
    // Gangsters take precedence over a selected building, and AtOwnHeadquarters depends on this
    // order.
    if (count > 0) {
        DrawGangsters(gui, p, count, pass);
        return;
    }
    if (BuildingSelected()) {
        DrawBuilding(gui, p, pass);
        return;
    }
    // This text belongs to pass 0; the test keeps it from being drawn a second time in pass 1.
    if (pass == 0) Centred(gui->m_fonts[GUI_FONT_VERDANA_11_BOLD], p.cx, p.cy, kTitle, "Nothing Selected");
}
