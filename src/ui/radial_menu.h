// The radial menu around the person the steered gangster addresses: opened by a
// right press on him, its entries chosen with the number keys 1 to 8, drawn as
// a turning backdrop with eight buttons around his head.
#pragma once

#include <cstdint>

class CGUI;

// Backdrop turn per frame, in radians (3 degrees).
constexpr float RADIAL_SPIN_PER_FRAME = 0.05235988f;
constexpr int32_t RADIAL_FADE_STEP = 10;

// A right press while a gangster is steered: the menu opens on the actor under
// the cursor (not the steered gangster himself). True when it opened.
bool OpenRadialMenuOnActor(int32_t row);
// Whether the number keys belong to the menu this frame (open or fading out).
bool RadialMenuTakesKeys();
// The number keys 1 to 8: the entry's action, at most once per 300 ms.
void RadialMenuInput();
// The frame's update and drawing: entries rebuilt, keys read, fade, backdrop,
// buttons and title around the target's head.
void DrawRadialMenu(CGUI* gui);
// A button slot's top-left corner in the 512-pixel backdrop, and the entry
// text's offset from the projected point; false outside 0 .. 7.
bool RadialSlot(int32_t entry, float button[2], float label[2]);
