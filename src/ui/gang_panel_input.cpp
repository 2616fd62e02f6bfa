#include "ui/gang_panel_input.h"

#include "base/console_variables.h"
#include "base/log.h"
#include "ui/game_panels.h"
#include "ui/gang_panels.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/actor_tick.h"
#include "world/gang.h"

namespace {

bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px < x + w && py >= y && py < y + h;
}

// The row under the pointer of a list of `rows` rows, or -1.
int32_t RowAt(float px, float py, float x, float top, float width, float height, int32_t rows) {
    for (int32_t k = 0; k < rows; ++k)
        if (Inside(px, py, x, top + height * float(k), width, height)) return k;
    return -1;
}

// A press on an icon marks it; the release over the same icon opens its
// window, so the new window is not pushed back by the button still held.
bool WindowList(CGUI* gui, float x, float y, float px, float py, bool left) {
    static int32_t pressed = WINDOW_LIST_NONE;
    windowListHover = WINDOW_LIST_NONE;
    if (Inside(px, py, x, y, 2 * WINDOW_LIST_ICON_WIDTH, 6 * WINDOW_LIST_ICON_HEIGHT)) {
        const int32_t column = int32_t((px - x) / WINDOW_LIST_ICON_WIDTH);
        const int32_t row = int32_t((py - y) / WINDOW_LIST_ICON_HEIGHT);
        windowListHover = column + 2 * row;
    }
    if (left) {
        pressed = windowListHover;
        return true;
    }
    const int32_t icon = pressed;
    pressed = WINDOW_LIST_NONE;
    if (icon == WINDOW_LIST_NONE || icon != windowListHover) return true;
    const int32_t kind = WindowListIconWindow(icon);
    if (kind < 0) {
        WriteLog("CGUI::[The %s has no window]", WindowListIconName(icon));
        return true;
    }
    windowListHover = WINDOW_LIST_NONE;
    OpenMenuWindow(gui, kind, -1, -1);
    return false;
}

void Recruit(float x, float y, float px, float py, bool left, bool right) {
    if (!left && !right) return;
    const int32_t k = RowAt(px, py, x, y + RECRUIT_ROW_TOP, RECRUIT_LIST_WIDTH, RECRUIT_ROW_HEIGHT, RECRUIT_PAGE_ROWS);
    if (k >= 0 && left) recruitRow = k;
    // The headers: the first at (4, 5), 36 wide, the others 58 wide from 56 j - 16;
    // the left button sorts by the column ascending, the right descending.
    const int32_t order = left ? 0 : 1;
    if (Inside(px, py, x + 4, y + 5, 36, 17)) SortHireableGangsters(0, order);
    for (int32_t j = 1; j < RECRUIT_HEADER_COUNT; ++j)
        if (Inside(px, py, x + 56.0f * float(j) - 16, y + 2, 58, 17)) SortHireableGangsters(j, order);
}

// The time window's first control, its speed slider v: movement runs 8 v + 1
// times as fast and a game minute lasts 500 - 499 v ms.
void TimeControl(const CGUIWindow& window) {
    if (window.controlCount < 1) return;
    const float v = window.controls[0].sliderValue;
    const double speed = TIME_CONTROL_SPEED_STEP * double(v) + 1.0;
    const float minute = TIME_CONTROL_SLOWEST_MINUTE - (TIME_CONTROL_SLOWEST_MINUTE - 1.0f) * v;
    if (speed != GameSpeed || minute != ConsoleVariables[GV_WORLDSPEED].value)
        WriteLog("CGUI::[Game speed %.2f, a game minute every %.0f ms]", speed, double(minute));
    GameSpeed = speed;
    ConsoleVariables[GV_WORLDSPEED].value = minute;
}

}  // namespace

bool HandleGangPanelInput(CGUI* gui, int32_t slot, const CGUIControl& panel, float x, float y, float px, float py,
                          bool left, bool right) {
    switch (panel.kind) {
        case PANEL_WINDOW_LIST:
            return WindowList(gui, x, y, px, py, left);
        case PANEL_RECRUIT:
            Recruit(x, y, px, py, left, right);
            return true;
        case PANEL_TIME_CONTROL:
            TimeControl(gui->m_windows[slot]);
            return true;
        case PANEL_WEAPONS_MARKET: {
            const int32_t k =
                RowAt(px, py, x, y + WEAPONS_ROW_TOP, WEAPONS_LIST_WIDTH, WEAPONS_ROW_HEIGHT, WEAPONS_PAGE_ROWS);
            if (left && k >= 0) weaponsRow = k;
            return true;
        }
        case PANEL_GANG_MANAGER: {
            const int32_t k =
                RowAt(px, py, x, y + MEMBERS_ROW_TOP, MEMBERS_LIST_WIDTH, MEMBERS_ROW_HEIGHT, MEMBERS_PAGE_ROWS);
            if (left && k >= 0) membersRow = k;
            return true;
        }
        default:
            return true;
    }
}

void OpenWindowList(CGUI* gui) {
    if (gui->m_menuActive || GuiGameOver()) return;
    OpenMenuWindow(gui, MENU_WINDOW_WINDOWS, -1, -1);
}
