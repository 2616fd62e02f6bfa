// The panels of the gang game's city and game windows: the city map with its
// fog layers, the business overview, the window list, the diplomacy scale, the
// offline map picker, the two game-over pictures with the game's last message,
// and the car dealership's preview with the shown car's name.
#pragma once

#include <cstdint>

class CGUI;
namespace gfx {
class Texture;
}

constexpr int32_t GAME_OVER_TEXT_LENGTH = 256;
constexpr int32_t WINDOW_LIST_ICON_COUNT = 12;
constexpr int32_t WINDOW_LIST_ICON_WIDTH = 30;
constexpr int32_t WINDOW_LIST_ICON_HEIGHT = 24;
constexpr int32_t WINDOW_LIST_NONE = -1;
constexpr int MAP_PICKER_POINTS = 10;

// The map picker's points: offsets of their 128 x 128 icons from the panel.
extern const float MapPickerPoints[MAP_PICKER_POINTS][2];
// The icon of the window list under the cursor, or WINDOW_LIST_NONE.
extern int32_t windowListHover;
// 1 while the map picker's background flashes (the first background shows).
extern uint8_t mapPickerFlash;

// The game-over message shown by the "You Lose!" and "You Win!" windows, kept as
// plain text (cut to the buffer).
void SetGameOverText(const char* text);
const char* GameOverText();

// The name the dealership shows for a vehicle type; the vehicle table installs
// it. Without one the preview shows no name.
using VehicleTypeNameSource = const char* (*)(int32_t type);
void SetVehicleTypeNameSource(VehicleTypeNameSource source);
// The dealership's vehicle type for a selection: 2 x selection + 1.
int32_t DealershipVehicleType(int32_t selection);

// The icon of a gang type (0 .. 2; null for another): the three pictures the map
// picker shares, loaded on first use.
gfx::Texture* GangTypeIcon(CGUI* gui, int32_t type);

// The icon's window name ("?" outside 0 .. 11) and the window kind it opens (-1
// for "Courthouse", which has no window).
const char* WindowListIconName(int32_t icon);
int32_t WindowListIconWindow(int32_t icon);

// The panel pictures are loaded on their first use; CreateGUI forgets the
// attempts, so a new device loads them again.
void ForgetPanelTextures();
// Draws the panel of that kind in window `window` at (x, y); false for a kind
// that is not one of these panels.
bool DrawGamePanel(CGUI* gui, int32_t kind, int32_t window, float x, float y);
