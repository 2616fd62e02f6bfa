// The order menu the right button opens in the strategy view: its entries for
// what lies under the cursor (a building, the ground, a gangster), which of
// them can be picked, and its drawing. Picking a row runs HandleGameCommand
// (ui/gui_input.h) with the menu's subject.
#pragma once

#include <cstdint>

class CGUI;

enum OrderMenuSubject : int32_t {
    ORDER_MENU_BUILDING = 0,
    ORDER_MENU_GROUND = 1,
    ORDER_MENU_GANGSTER = 2,
};

constexpr float ORDER_MENU_ROW_HEIGHT = 12.0f;
constexpr float ORDER_MENU_WIDTH = 120.0f;

// Fills the entries for the subject and marks them enabled or disabled; while a
// menu holds the world or the player spectates the order menu stays closed.
void ShowOrderMenu(CGUI* gui, int32_t subject);
// What the menu opened at the cursor is about: a gangster under the cursor, else
// a building tile under the ground point, else the ground; -1 when the cursor
// meets no ground.
int32_t OrderMenuSubjectAtCursor();
// A right press in the strategy view (no window under the cursor, no gangster
// steered, the press not taken by taking control): opens the menu at (x, y).
// Reads the button itself and acts on the press only, not while it is held.
void OpenOrderMenuOnRightPress(CGUI* gui, bool rightDown, float x, float y);
// The open menu: a dark box with a row per entry, the hovered row lit and the
// disabled rows grey.
void DrawOrderMenu(CGUI* gui);
