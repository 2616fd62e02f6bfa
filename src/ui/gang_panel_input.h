// The pointer on the panels of the gang and game windows: the window list's
// icons (hovered, and a click on one opens its window), and the rows of the weapons
// market, the gang manager and the recruit list (a press selects one), with the
// recruit list's column headers sorting it; the time window's slider sets the
// speed of movement and of the game clock.
#pragma once

#include <cstdint>

class CGUI;

constexpr double TIME_CONTROL_SPEED_STEP = 8.0;        // movement at the slider's end: 9 times
constexpr float TIME_CONTROL_SLOWEST_MINUTE = 500.0f;  // ms a game minute lasts at the slider's start
struct CGUIControl;

// The panel at (x, y) of window `slot`; false when the window's handling ends
// for this frame (a press opened another window).
bool HandleGangPanelInput(CGUI* gui, int32_t slot, const CGUIControl& panel, float x, float y, float px, float py,
                          bool left, bool right);
// The F3 key outside the menus: the window list comes up, or to the front.
void OpenWindowList(CGUI* gui);
