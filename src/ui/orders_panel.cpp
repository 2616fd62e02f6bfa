// The orders panel: twelve order buttons in three columns at the left edge,
// sliding out while the cursor is over them, an order waiting for the left
// button on its target (or for the area the left button drags), and the
// tooltips that explain the buttons, the order waiting and the hovered site.
#include "ui/orders_panel.h"

#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "render/texture_font.h"
#include "ui/command_textures.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/gui_text.h"
#include "ui/order_area.h"
#include "ui/unit_labels.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/picking.h"
#include "world/territory.h"

// Nothing is hovered or pending at the start, and the times lie so far back that every pause
// counted from them has already run out. The scale of 0 keeps the panel undrawn until the first
// update lifts it to its lower limit.
OrdersPanelState g_ordersPanel{0, 0.0f, 0.0f, -1, -1, -1.0e9, -1.0e9};

// The index into this table is also the button's number in pending and hovered, its cell on the
// panel and its cell in the button picture, so the entries cannot be reordered alone. The last
// value is 1 for an order that needs a dragged area and 0 for one given by a single click.
const OrderButtonText kOrderButtons[ORDER_BUTTON_COUNT] = {
    {"Waypoints (CTRL-W)\nOrder gangster(s) to move to an area through\nuser-specified waypoints.", "Move Here",
     "Left click on location.", 0},
    {"Rush (CTRL-R)\nOrder gangster(s) to rush to an area.\nThey will take the fastest possible route.", "Rush Here",
     "Left click on location.", 0},
    {"Attack (CTRL-A)\nOrder gangster(s) to attack somebody.", "Attack", "Left click on target.", 0},
    {"Intimidate (CTRL-I)\nOrder gangster(s) to intimidate a business.\nIntimidation brings a piece of territory "
     "under your control.",
     "Intimidate Business", "Left click on a business that has a basement.", 1},
    {"Extort (CTRL-E)\nOrder gangster(s) to extort a business.\nExtortion collects money from a business already "
     "under your control.",
     "Extort Area", "Left click, hold button, and drag to select area.", 1},
    {"Bomb (CTRL-B)\nOrder gangster(s) to plant a bomb.\nBombs cost a lot of respect and can destroy\nan entire "
     "area, making it useless to everyone.\nIf your HQ is bombed your gang loses.",
     "Plant Bomb", "Left click on location.", 0},
    {"Enter Vehicle (CTRL-V)\nOrder gangster(s) to enter a vehicle.\nIf you don't own the vehicle they will hijack it.",
     "Enter Vehicle", "Left click on vehicle.", 0},
    {"Patrol Area (CTRL-P)\nOrder gangster(s) to patrol an area.\nPatrolling is good for keeping a look-out on a "
     "certain area.",
     "Patrol Area", "Left click, hold button, and drag to select area", 1},
    {"Defend (CTRL-D)\nOrder gangster(s) to defend & hold an area.\nThey will not retreat under any circumstances.",
     "Defend Area", "Left click, hold button, and drag to select area", 1},
    {"Sell Drugs (CTRL-S)\nOrder gangster(s) to sell drugs in an area.\nSellings drugs is a good way to earn money "
     "and respect.",
     "Sell Drugs in Area", "Left click, hold button, and drag to select area", 1},
    {"Follow (CTRL-F)\nOrder gangster(s) to follow somebody.\nYour gangsters will follow the target as long\nas they "
     "are not attacked.",
     "Follow", "Left click on target", 0},
    {"Rob (CTRL-O)\nOrder gangster(s) to rob a business/person.\nYour gangsters will attempt to steal money from a "
     "person or business.",
     "Rob", "Left click on target", 0},
};

namespace {

constexpr float kLayoutWidth = 1024.0f, kLayoutHeight = 768.0f;
constexpr float kPanelWidth = 211.0f;
constexpr int32_t kAlphaLow = 150, kAlphaStep = 30;
constexpr float kScaleLow = 0.5f, kScaleStep = 0.1f;
constexpr float kButtonWidth = 64.0f, kButtonHeight = 84.0f, kButtonTop = 88.0f;
constexpr uint32_t kTooltipBox = 0xAA1E1E1Eu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoSelection = 0xFFFF2D2Du;
const gfx::Rect kPanelSource{0, 91, 76, 432};

struct Layout {
    float sx, sy, top;
    int32_t w, h;
};

// The top edge depends on the panel's current scale, so a layout is out of date as soon as Slide
// has run.
Layout CurrentLayout() {
    Layout l{};
    GuiScreenSize(&l.w, &l.h);
    l.sx = float(l.w) / kLayoutWidth;
    l.sy = float(l.h) / kLayoutHeight;
    l.top = OrdersPanelTop(l.h, g_ordersPanel.scale);
    return l;
}

// All edges count as inside. On the border between two buttons HoveredButton therefore returns the
// lower index.
bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

// Moves the panel one step per call, out while the cursor is in its zone and back otherwise. The
// zone grows with the panel: at 1024 by 768 it is 115 wide from y 296 at scale 0.5, and 230 wide
// from y 208 at scale 1. A waiting order or a recent click counts as outside, so the panel draws
// back and frees the view for choosing the target.
void Slide(const Layout& l, float cx, float cy, double now) {
    const float s = g_ordersPanel.scale;
    const float zoneTop = l.top + 80.0f * l.sy * s;
    const bool over = g_ordersPanel.pending < 0 && now - g_ordersPanel.clickTime >= ORDER_SLIDE_PAUSE_MS &&
                      Inside(cx, cy, 0, zoneTop, 230.0f * l.sx * s, 343.0f * l.sy * s);
    OrdersPanelState& p = g_ordersPanel;
    if (over) {
        // Both values stop at their limits. From 150 the alpha goes 180, 210, 240, 255 and so is
        // full after four steps, while the scale needs five from 0.5 to 1.
        p.alpha = p.alpha + kAlphaStep > 255 ? 255 : p.alpha + kAlphaStep;
        p.scale = p.scale + kScaleStep > 1.0f ? 1.0f : p.scale + kScaleStep;
    } else {
        p.alpha = p.alpha - kAlphaStep < kAlphaLow ? kAlphaLow : p.alpha - kAlphaStep;
        p.scale = p.scale - kScaleStep < kScaleLow ? kScaleLow : p.scale - kScaleStep;
    }
    p.width = kPanelWidth * l.sx * p.scale;
}

// The button cell of index i: 64 sx by 84 sy, column i / 4, row i mod 4.
void ButtonCell(const Layout& l, int32_t i, float* x, float* y) {
    *x = kButtonWidth * float(i / 4) * l.sx;
    *y = l.top + kButtonHeight * float(i % 4) * l.sy + kButtonTop * l.sy;
}

int32_t HoveredButton(const Layout& l, float cx, float cy) {
    // Buttons react only at full alpha, so a panel still sliding out or drawing back cannot take a
    // click.
    if (g_ordersPanel.alpha != 255) return -1;
    for (int32_t i = 0; i < ORDER_BUTTON_COUNT; ++i) {
        float x = 0, y = 0;
        ButtonCell(l, i, &x, &y);
        if (Inside(cx, cy, x, y, kButtonWidth * l.sx, kButtonHeight * l.sy)) return i;
    }
    return -1;
}

// The waiting order stays set while HandleGameCommand runs and is cleared only afterwards. The
// index is copied first, so the console line shows the order that was pending on entry. The new
// orderTime also holds back the start of the next drag.
void GiveOrder(CGUI* gui, int32_t row, double now) {
    const int32_t index = g_ordersPanel.pending;
    HandleGameCommand(gui, GAME_COMMAND_GROUND, row);
    GuiConsolePrint("Order - %d", index);
    g_ordersPanel.orderTime = now;
    g_ordersPanel.pending = -1;
}

// The half-size is twice the distance from the start, held between 10 and 200. A start at 100 and
// a cursor at 130 give 60, a distance of 3 gives 10, and a distance of 150 gives 200. The area is
// centred on the start, so it grows to both sides whichever way the cursor moves.
float Half(float start, float current) {
    const float half = 2.0f * std::fabs(start - current);
    return half < ORDER_AREA_MIN_HALF ? ORDER_AREA_MIN_HALF : half > ORDER_AREA_MAX_HALF ? ORDER_AREA_MAX_HALF : half;
}

// Takes the waiting order through its last stage, called while the cursor is on no button. A right
// press drops it, a left press gives a click order at once or begins and stretches an area, and
// releasing the left button ends the area and sends the order.
void GiveWaitingOrder(CGUI* gui, double now) {
    OrdersPanelState& p = g_ordersPanel;
    if (GuiButtonDown(1)) p.pending = -1;
    const bool left = GuiButtonDown(0);
    // The guard time keeps the press that chose the button from also being taken as the click on
    // the target.
    if (!left || now - p.clickTime < ORDER_CLICK_GUARD_MS) {
        // During a drag orderTime holds the moment it began. A release that comes sooner than the
        // minimum drag time is not lost: the drag ends on a later call, when the time has passed
        // and the button is still up.
        if (g_orderArea.dragging && now - p.orderTime >= ORDER_DRAG_END_MS) {
            g_orderArea.dragging = 0;
            GiveOrder(gui, 2, now);
        }
        return;
    }
    // GiveOrder resets pending to -1, so a left button that stays down after a click order stops
    // here and does not repeat it.
    if (p.pending < 0 || p.pending >= ORDER_BUTTON_COUNT) return;
    if (!kOrderButtons[p.pending].area) {
        GiveOrder(gui, 1, now);
        return;
    }
    if (!g_orderArea.dragging && now - p.orderTime >= ORDER_CLICK_GUARD_MS) {
        g_orderArea.dragging = 1;
        g_orderArea.made = 1;
        // The ground point is x, height, z, while the area keeps only x and z; that is why index 2
        // goes into slot 1.
        g_orderArea.start[0] = gui->m_cursorWorldPoint[0];
        g_orderArea.start[1] = gui->m_cursorWorldPoint[2];
        g_orderArea.half[0] = g_orderArea.half[1] = ORDER_AREA_MIN_HALF;
        p.orderTime = now;
    }
    if (g_orderArea.dragging) {
        // Cleared on each call of the drag, because the same held left button would otherwise also
        // pull a selection box.
        gui->m_boxSelecting = 0;
        g_orderArea.half[0] = Half(g_orderArea.start[0], gui->m_cursorWorldPoint[0]);
        g_orderArea.half[1] = Half(g_orderArea.start[1], gui->m_cursorWorldPoint[2]);
    }
}

uint32_t GangColourArgb(int32_t gang) {
    const CGang* row = GangAt(gang);
    if (!row) return kWhite;
    return GuiArgb(int32_t(row->colour[3] * 255.0f), int32_t(row->colour[0] * 255.0f), int32_t(row->colour[1] * 255.0f),
                   int32_t(row->colour[2] * 255.0f));
}

}  // namespace

// Centres a panel 512 layout units high on the screen. At height 768 the top is 128 at scale 1 and
// 256 at scale 0.5; at height 1080 and scale 1 it is 540 - 360 = 180.
float OrdersPanelTop(int32_t screenHeight, float scale) {
    const float sy = float(screenHeight) / kLayoutHeight;
    return float(screenHeight) / 2.0f - 512.0f * sy * scale / 2.0f;
}

// The corners go round the rectangle in order, so neighbours in the array share an edge. All four
// take the height of the ground under the cursor, which keeps the area flat on sloping ground.
// Without a drag the output is left untouched.
bool DraggedAreaCorners(Vec3 out[4]) {
    if (!g_orderArea.dragging) return false;
    const float x = g_orderArea.start[0], z = g_orderArea.start[1];
    const float hx = g_orderArea.half[0], hz = g_orderArea.half[1];
    const float y = CursorWorldPoint[1];
    out[0] = {x - hx, y, z - hz};
    out[1] = {x + hx, y, z - hz};
    out[2] = {x + hx, y, z + hz};
    out[3] = {x - hx, y, z + hz};
    return true;
}

bool OrderWaitsForTarget() { return g_ordersPanel.pending >= 0 || g_orderArea.dragging; }

void UpdateOrdersPanel(CGUI* gui) {
    if (gui->m_menuActive || GuiSpectatorMode() || GuiEditorMode()) return;
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    const double now = GuiNow();
    Slide(CurrentLayout(), float(cx), float(cy), now);
    // Taken again because Slide has just changed the scale, and the buttons must be tested against
    // the panel's new top.
    const Layout l = CurrentLayout();
    g_ordersPanel.hovered = HoveredButton(l, float(cx), float(cy));
    // Comparing with pending makes a held button count once; otherwise clickTime would be renewed
    // on every call and the guard time would never run out.
    if (g_ordersPanel.hovered >= 0 && gui->m_selectionCount >= 1 && GuiButtonDown(0) &&
        g_ordersPanel.pending != g_ordersPanel.hovered) {
        g_ordersPanel.pending = g_ordersPanel.hovered;
        g_ordersPanel.clickTime = now;
        WriteLog("CGUI::[Order '%s' waits for its target]", kOrderButtons[g_ordersPanel.pending].name);
        return;
    }
    // A press on the panel must not also reach the world behind it as a target.
    if (g_ordersPanel.hovered >= 0) return;
    GiveWaitingOrder(gui, now);
}

// Picks one text by priority: the waiting order when no site is hovered, then the hovered site,
// then the hovered button. The result is either a constant or the caller's buffer, so it must not
// outlive that buffer. With nothing to explain it is an empty string, never null, and the caller
// tests just its first character.
const char* OrdersPanelTooltip(CGUI* gui, uint32_t* colour, char* buffer, int bufferSize) {
    *colour = kWhite;
    const OrdersPanelState& p = g_ordersPanel;
    const bool site = hoveredSite >= 0 && hoveredSite < businessSites.count;
    if (p.pending >= 0 && p.pending < ORDER_BUTTON_COUNT && !site) {
        std::snprintf(buffer, size_t(bufferSize), "%s\n%s", kOrderButtons[p.pending].name,
                      kOrderButtons[p.pending].hint);
        return buffer;
    }
    // Who owns the territory is told only while no gangster is selected; with a selection, the
    // same site explains how to send them in.
    if (site && CountSelectedGangsters() == 0) {
        const int32_t owner = TerritoryOwner(&g_world.m_city, int32_t(businessSites.tile[hoveredSite][0]),
                                             int32_t(businessSites.tile[hoveredSite][1]));
        // An owner outside the gang range means unclaimed land, and this return comes before the
        // colour lookup, so the text stays white.
        if (owner < 0 || owner >= WORLD_GANG_COUNT)
            return "Unclaimed territory!\n  Move a gangster near this business \n  to bring it under your control.";
        *colour = GangColourArgb(owner);
        if (owner != LocalGangIndex()) return "Your gang doesn't control this territory.";
        std::snprintf(buffer, size_t(bufferSize),
                      "Your gang currently controls this territory.\n%d Building(s) in territory.\n$%d waiting to be "
                      "collected.",
                      0, 1000);
        return buffer;
    }
    if (site) return "Right-Click to order gangsters\ninto this building's basement.";
    if (p.hovered >= 0 && p.hovered < ORDER_BUTTON_COUNT) {
        if (gui->m_selectionCount == 0) {
            *colour = kNoSelection;
            return "Select some gangsters before giving an order.";
        }
        return kOrderButtons[p.hovered].description;
    }
    return "";
}

// Pass 0 draws the panel, the lit button and the tooltip's box; any other pass draws only the
// tooltip's text, which has to come later to lie on top. Both passes work out the tooltip again,
// because the box needs the measured size of the text.
void DrawOrdersPanel(CGUI* gui, uint8_t pass) {
    if (gui->m_menuActive || GuiSpectatorMode() || GuiEditorMode() || g_ordersPanel.scale <= 0.0f) return;
    const Layout l = CurrentLayout();
    const float s = g_ordersPanel.scale;
    if (pass == 0) {
        GuiDrawSprite(CommandTexture(COMMAND_TEXTURE_ORDERS_PANEL), &kPanelSource, l.sx * s, l.sy * s, 0, l.top,
                      GuiArgb(g_ordersPanel.alpha, 255, 255, 255));
        gfx::Device* device = GuiDevice();
        gfx::Viewport saved{};
        if (device) {
            // The viewport is narrowed to the panel so that the lit button cannot spill past it.
            // Without a device the clipping is simply left out.
            device->GetViewport(&saved);
            gfx::Viewport clip = saved;
            clip.x = 0;
            clip.y = uint32_t(l.top > 0 ? l.top : 0);
            clip.width = 220;
            clip.height = uint32_t(512.0f * l.sy * s);
            device->SetViewport(clip);
        }
        if (gui->m_selectionCount >= 1 && g_ordersPanel.hovered >= 0) {
            const int32_t i = g_ordersPanel.hovered;
            float x = 0, y = 0;
            ButtonCell(l, i, &x, &y);
            // The button picture uses the panel's grid at layout size, four rows to a column.
            // Button 5 is column 1, row 1, so its source runs from 64 to 128 across and from 172
            // to 256 down.
            const gfx::Rect source{int32_t(kButtonWidth) * (i / 4), int32_t(kButtonTop + kButtonHeight * float(i % 4)),
                                   int32_t(kButtonWidth) * (i / 4 + 1),
                                   int32_t(kButtonTop + kButtonHeight * float(i % 4 + 1))};
            GuiDrawSprite(CommandTexture(COMMAND_TEXTURE_ORDER_BUTTONS), &source, l.sx * s, l.sy * s, x, y, kWhite);
        }
        // Restored before the tooltip is drawn, since the tooltip follows the cursor and would be
        // cut off at the panel's edge.
        if (device) device->SetViewport(saved);
    }
    uint32_t colour = kWhite;
    char buffer[256];
    const char* text = OrdersPanelTooltip(gui, &colour, buffer, sizeof(buffer));
    if (!text[0]) return;
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    int32_t tw = 0, th = 0;
    GuiTextSize(g_pFont, text, &tw, &th);
    if (pass == 0) {
        // The box begins two pixels left of and above the text at +20, +25 and is four larger each
        // way, which leaves an even margin of two.
        GuiDrawRect(float(cx + 18), float(cy + 23), float(tw + 4), float(th + 4), kTooltipBox);
        return;
    }
    GuiDrawText(g_pFont, float(cx + 21), float(cy + 26), 0xFF000000u, text);
    GuiDrawText(g_pFont, float(cx + 20), float(cy + 25), colour, text);
}
