// The contents of the editor and utility windows' panels.
#pragma once

#include <cstdint>

class CGUI;

// Draws the panel of that kind in window `window` at (x, y); false for a kind
// that is not one of these panels.
bool DrawUtilityPanel(CGUI* gui, int32_t kind, int32_t window, float x, float y);
// The video theatre's window for a video frame of that size: 336 x 278 until the
// video runs (either side below 10), then the frame plus the window's border.
void TheatreWindowSize(float videoWidth, float videoHeight, float* width, float* height);
