// The selection panel at the bottom right: the selected gangsters' portraits
// and health, or the selected building with, at the gang's headquarters, the
// "Recruit Gangster $2,000" button.
#pragma once

#include <cstdint>

class CGUI;

constexpr int32_t RECRUIT_PRICE = 2000;
constexpr double RECRUIT_GUARD_MS = 400.0;
constexpr double RECRUIT_PRESSED_MS = 200.0;

// The building tile picked in the city, (-1, -1) when none.
extern float SelectedBuildingTile[2];
// Engine ms of the last recruit.
extern double lastRecruitTime;

// Once a frame: a left press on the recruit button of the player's selected
// headquarters recruits a gangster when the gang has more than $2,000 and
// 400 ms have passed since the last recruit (online: the hire order to the server).
void UpdateSelectionPanel(CGUI* gui);
// The panel in two passes: 0 boxes and pictures, 1 texts.
void DrawSelectionPanel(CGUI* gui, uint8_t pass);
// The panel rectangle for a screen width: left, top, width, height.
void SelectionPanelRect(int32_t screenWidth, float out[4]);
