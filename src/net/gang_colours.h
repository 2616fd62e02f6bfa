// The gang colours (red, green, blue, alpha, 0 to 1) that chat lines and the
// server's gang notifications use. The top installs its table at start-up;
// without one every gang is white.
#pragma once

constexpr int NET_GANG_COLOUR_COUNT = 7;

extern const float (*NetGangColourTable)[4];

// The colour of gang colour index `gang`; white outside 0 .. 6 or without a table.
void NetGangColour(int gang, float out[4]);
