// Which of the player's gangsters are selected: a box drawn on the screen with
// the left button marks the gang's living gangsters whose screen point lies in
// it (a press without a drag picks the gangster under the cursor), the actor
// under the cursor, and the selection as the order message carries it.
#pragma once

#include <cstdint>

class CGUI;

// Presses that move the cursor less than this many pixels pick, not box.
constexpr float SELECTION_CLICK_PIXELS = 4.0f;
// The actor under the cursor is the nearest whose screen point lies this close.
constexpr float HOVER_PICK_PIXELS = 24.0f;

// The actor row under the cursor (HoveredActor): the nearest living actor in
// front of the camera within HOVER_PICK_PIXELS of (x, y), -1 when none. Kept
// while the order menu is open, so its rows act on what it was opened on.
void UpdateHoveredActor(CGUI* gui, float x, float y);
// The left button let go over a running box selection: the player's living
// gangsters inside the box from the box start to (x, y) become the selection;
// a box smaller than SELECTION_CLICK_PIXELS selects the hovered gangster of the
// player's gang alone, or nobody. Sets the GUI's selection count.
void FinishBoxSelection(CGUI* gui, float x, float y);
// The selected gangsters of the player's gang in use and alive.
int32_t CountSelectedGangsters();
// Bit i for the gang's member row gang x 50 + i (the order message's 25 bits).
uint32_t SelectionBits();
// The screen point the cursor picks an actor row by; false when the row is out
// of range, not alive or behind the camera.
bool ActorScreenPoint(int32_t row, float* sx, float* sy);
// Whether a screen point lies in the box between two corners, edges included.
bool InSelectionBox(float px, float py, float x0, float y0, float x1, float y1);
// The rectangle outline of the running box selection, in the GUI surface.
void DrawSelectionBox(CGUI* gui);
// A typed line spoken by the steered gangster, or else by every selected living
// gangster of the player's gang (online the server shows it to everyone).
void SpeakWithSelectedGangsters(const char* text);
