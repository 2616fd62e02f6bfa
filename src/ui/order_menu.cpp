// The order menu: entries by subject, the right press that opens it at the
// cursor on what lies there, and its drawing into the GUI surface.
#include "ui/order_menu.h"

#include <cstdio>

#include "base/log.h"
#include "city/city.h"
#include "city/tile_types.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/gui_text.h"
#include "ui/radial_menu.h"
#include "world/game_world.h"
#include "world/picking.h"
#include "world/world_utility.h"

namespace {

constexpr int32_t kBuildingCategory = 2;
// Value of the cursor point's x when the cursor meets no ground; it is compared exactly, so it
// must match the stored value.
constexpr float kNoGround = -9999.0f;
constexpr uint32_t kBackground = 0xDC1E1E1Eu;
constexpr uint32_t kFrame = 0xFF808080u;
constexpr uint32_t kHoveredRow = 0xFF3C5A8Cu;
constexpr uint32_t kEnabledText = 0xFFF0F0F0u;
constexpr uint32_t kDisabledText = 0xFF787878u;

// The position in the list is the row number that the enabled flags use, so moving an entry also
// changes which flag governs it.
const char* const kBuildingRows[] = {"Extort",         "Intimidate",     "Rob",       "Bomb",
                                     "Enter building", "Setup Business", "Properties"};
const char* const kGroundRows[] = {"Move here",          "Rush here",   "Patrol area",
                                   "Sell drugs in area", "Extort area", "Intimidate Area"};
const char* const kGangsterRows[] = {"Attack", "Follow", "Take control", "Sell Drugs To"};
constexpr int32_t kGenericRows = 10;

bool rightWasDown = false;

// The row count comes from the array's own size, so text and count cannot drift apart. A list must
// not have more rows than the menu's storage.
template <int N>
void Fill(CGUI* gui, const char* const (&rows)[N]) {
    gui->m_orderMenuRowCount = N;
    for (int32_t r = 0; r < N; ++r) CopyGuiText(gui->m_orderMenuText[r], GUI_ORDER_MENU_TEXT, rows[r]);
}

}  // namespace

void ShowOrderMenu(CGUI* gui, int32_t subject) {
    if (gui->m_menuActive || GuiSpectatorMode()) {
        gui->m_orderMenuOpen = 0;
        return;
    }
    gui->m_orderMenuSubject = subject;
    switch (subject) {
        case ORDER_MENU_BUILDING:
            Fill(gui, kBuildingRows);
            break;
        case ORDER_MENU_GROUND:
            Fill(gui, kGroundRows);
            break;
        case ORDER_MENU_GANGSTER:
            Fill(gui, kGangsterRows);
            break;
        default:
            gui->m_orderMenuRowCount = kGenericRows;
            for (int32_t r = 0; r < kGenericRows; ++r)
                std::snprintf(gui->m_orderMenuText[r], GUI_ORDER_MENU_TEXT, "Menu Command %d", r);
            return;
    }
    // All rows start enabled, which clears what an earlier subject left behind; the steps below
    // only take rows away when nobody is selected.
    for (uint8_t& enabled : gui->m_orderMenuEnabled) enabled = 1;
    if (gui->m_selectionCount != 0) return;
    if (subject == ORDER_MENU_GANGSTER) {
        // Without a selection only "Take control" can be picked.
        gui->m_orderMenuEnabled[0] = gui->m_orderMenuEnabled[1] = gui->m_orderMenuEnabled[3] = 0;
        return;
    }
    // For a building this leaves only row 6, "Properties", to pick; for the ground it disables all
    // six rows.
    for (int32_t r = 0; r <= 5; ++r) gui->m_orderMenuEnabled[r] = 0;
}

int32_t OrderMenuSubjectAtCursor() {
    if (HoveredActor >= 0) return ORDER_MENU_GANGSTER;
    if (CursorWorldPoint[0] == kNoGround) return -1;
    // A point without a tile gives null and falls through to the ground menu.
    const MapTile* tile = GetTile(&g_city, WorldToTile(CursorWorldPoint[0]), WorldToTile(CursorWorldPoint[2]));
    if (tile && TileTypes[tile->type].category == kBuildingCategory) return ORDER_MENU_BUILDING;
    return ORDER_MENU_GROUND;
}

void OpenOrderMenuOnRightPress(CGUI* gui, bool rightDown, float x, float y) {
    // A press is the change from up to down. The last state is stored before any of the returns
    // below, or a button held while a window covers the cursor would count as a new press once the
    // window is gone.
    const bool pressed = rightDown && !rightWasDown;
    rightWasDown = rightDown;
    if (!pressed || gui->m_hoveredZ >= 0 || gui->m_boxSelecting || gui->m_draggingWindow) return;
    if (GuiGameOver()) return;
    // While a gangster is steered the right button addresses a person instead.
    if (ControlledActor) {
        OpenRadialMenuOnActor(HoveredActor);
        return;
    }
    if (gui->m_orderMenuOpen) {
        // A right press beside the open menu opens it again on what lies there.
        gui->m_orderMenuOpen = 0;
        // Both picks must run before OrderMenuSubjectAtCursor, which reads the hovered actor and
        // the ground point. If they find nothing to address, the menu stays closed.
        PickGroundUnderCursor(gui, x, y);
        UpdateHoveredActor(gui, x, y);
    }
    const int32_t subject = OrderMenuSubjectAtCursor();
    if (subject < 0) return;
    ShowOrderMenu(gui, subject);
    // In these two cases ShowOrderMenu returned without filling any rows, so the menu must not be
    // marked open.
    if (gui->m_menuActive || GuiSpectatorMode()) return;
    gui->m_orderMenuOpen = 1;
    gui->m_orderMenuX = x;
    gui->m_orderMenuY = y;
    gui->m_orderMenuWidth = ORDER_MENU_WIDTH;
    gui->m_orderMenuHovered = -1;
    WriteLog("CGUI::[Order menu opened on subject %d at (%d %d) with %d rows, actor %d]", subject, int(x), int(y),
             gui->m_orderMenuRowCount, HoveredActor);
}

void DrawOrderMenu(CGUI* gui) {
    if (!gui->m_orderMenuOpen || gui->m_menuActive) return;
    // Limits the loop to the rows the menu can store, whatever the count says.
    const int32_t rows =
        gui->m_orderMenuRowCount < GUI_ORDER_MENU_ROWS ? gui->m_orderMenuRowCount : GUI_ORDER_MENU_ROWS;
    const float x = gui->m_orderMenuX, y = gui->m_orderMenuY, w = gui->m_orderMenuWidth;
    const float h = ORDER_MENU_ROW_HEIGHT * float(rows);
    // The frame is a box one pixel larger on every side, drawn first so that the background leaves
    // only its edge visible. Seven building rows of 12 make the box 84 high.
    GuiDrawRect(x - 1, y - 1, w + 2, h + 2, kFrame);
    GuiDrawRect(x, y, w, h, kBackground);
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    for (int32_t r = 0; r < rows; ++r) {
        const float rowY = y + ORDER_MENU_ROW_HEIGHT * float(r);
        if (r == gui->m_orderMenuHovered) GuiDrawRect(x, rowY, w, ORDER_MENU_ROW_HEIGHT, kHoveredRow);
        const bool enabled = gui->m_orderMenuEnabled[r] != 0;
        // A black copy one pixel to the right and below gives the text a shadow, so it has to be
        // drawn first.
        GuiDrawText(font, x + 5, rowY + 1, 0xFF000000u, gui->m_orderMenuText[r]);
        GuiDrawText(font, x + 4, rowY, enabled ? kEnabledText : kDisabledText, gui->m_orderMenuText[r]);
    }
}
