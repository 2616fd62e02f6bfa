// The sun's glare over the HUD by day: the sun picture added to the screen on
// the far side of the centre from the sun's place on screen.
#pragma once

class CGUI;

// The glare stands at the screen centre plus the offset from the sun's screen
// point to the centre divided by this.
constexpr float SUN_GLARE_DIVISOR = 2.0f;

// Nothing at night or while the sun is behind the camera.
void DrawSunGlare(CGUI* gui);
