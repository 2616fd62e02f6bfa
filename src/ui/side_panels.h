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
// The markers of the other robots: a 3 x 3 square in the team's colour over
// every robot slot in front of the camera, fading towards the screen sides.
// Nothing while a menu holds the world.
void DrawRobotMarkers(CGUI* gui);
// The alpha of a robot marker whose square starts at screen x left: opaque on
// the centre column, 0 a third of the width or more away from it.
int32_t RobotMarkerAlpha(float left, int32_t screenWidth);
// The four map previews, loaded once until released.
void LoadMapPreviews();
void ReleaseMapPreviews();
