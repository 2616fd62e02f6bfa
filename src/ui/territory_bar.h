// The territory bar at the bottom centre of the HUD: each active gang's share
// of the city's building tiles as a segment in its colour, with its percentage
// above or below the bar, and the unclaimed rest.
#pragma once

#include <cstdint>

class CGUI;

constexpr int TERRITORY_SHARE_GANGS = 7;
constexpr float TERRITORY_BAR_WIDTH = 300.0f;
constexpr float TERRITORY_MIN_SEGMENT = 8.0f;

// Each gang's share in percent plus 1; 1 before the first count.
extern float territoryShares[TERRITORY_SHARE_GANGS];

// Counts the active gangs' building tiles again (inactive gangs keep their share).
// A city without building tiles leaves every active gang at 1.
void RecountTerritoryShares();
// Pass 0 the background, segments and ticks, pass 1 the labels and the title.
// The shares are recounted in the frame the animation clock stands at 0.
void DrawTerritoryBar(CGUI* gui, uint8_t pass, float barWidth);
// The segment width of a share on a bar of width `barWidth`: at least 8 pixels.
float TerritorySegmentWidth(float share, float barWidth);
