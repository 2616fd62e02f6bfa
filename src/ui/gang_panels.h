// The panels of the gang-economy windows: the weapons market's page of weapons
// with the weapon view beside it, the gang manager's page of members, the
// recruit list with its column headers, and the drug market's prices and stock.
// Each shows the local gang's money; the selected row is lit.
#pragma once

#include <cstdint>

class CGUI;

// Panel geometry shared with the input: rows of the lists, relative to the panel.
constexpr float WEAPONS_ROW_TOP = 4.0f;
constexpr float WEAPONS_ROW_HEIGHT = 40.0f;
constexpr float WEAPONS_LIST_WIDTH = 250.0f;
constexpr float MEMBERS_ROW_TOP = 4.0f;
constexpr float MEMBERS_ROW_HEIGHT = 20.0f;
constexpr float MEMBERS_LIST_WIDTH = 200.0f;
constexpr float RECRUIT_ROW_TOP = 17.0f;
constexpr float RECRUIT_ROW_HEIGHT = 40.0f;
constexpr float RECRUIT_LIST_WIDTH = 465.0f;
constexpr int32_t RECRUIT_HEADER_COUNT = 8;
// The weapon view's rectangle inside the weapons market's panel.
constexpr float WEAPON_VIEW_X = 258.0f;
constexpr float WEAPON_VIEW_Y = 4.0f;
constexpr float WEAPON_VIEW_WIDTH = 146.0f;
constexpr float WEAPON_VIEW_HEIGHT = 200.0f;

// The weapon-table row of the selected shop row (page x 5 + row), or -1 past the list.
int32_t SelectedShopWeapon();

// Draws the panel of that kind at (x, y); false for a kind that is not one of these panels.
bool DrawGangPanel(CGUI* gui, int32_t kind, float x, float y);
