// The HUD pieces that command the player's gang: the selection box, the
// selection and orders panels and the order menu, their per-frame input, and
// the order in which they are drawn into the GUI surface.
#pragma once

class CGUI;

// Whether the gang pieces show: a game of gangs with the player's gang in it,
// no menu holding the world, not spectating and not in the city editor.
bool GangCommandHudShown(const CGUI* gui);
// Once a frame from the GUI update: the panels' clicks and the orders they give.
void UpdateGangCommandHud(CGUI* gui);
// The pieces in their passes (shapes, then texts), the order menu on top.
void DrawGangCommandHud(CGUI* gui);
