// Screen-space pieces beside the windows: where the HUD's fixed panels lie, the
// robot-choice screen of offline practice, and the map previews of "Map Selection".
#pragma once

#include <cstdint>

class CGUI;
class CTextureSlot;

constexpr int MAP_PREVIEW_SLOTS = 25;
constexpr int MAP_PREVIEWS_USED = 4;

extern CTextureSlot mapPreviews[MAP_PREVIEW_SLOTS];
extern uint8_t mapPreviewsLoaded;

// Whether a screen point lies outside the bottom strip and the orders panel.
bool IsOutsideOrderPanels(float x, float y);
// Whether a screen point lies outside the bottom strip and the minimap corner.
bool IsOutsideHUDPanels(float x, float y);
// The robot-choice screen: with keysOnly 1 Space (polled at most every 33 ms)
// takes a robot at random; with keysOnly 0 the picture is drawn.
void DrawRobotChoiceScreen(CGUI* gui, int32_t keysOnly);
// The four map previews, loaded once until released.
void LoadMapPreviews();
void ReleaseMapPreviews();
