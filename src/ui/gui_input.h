// Mouse and keyboard input of the windows and of the strategy view: the pointer
// on windows, title bars, minimised tabs and controls once per frame, and the
// typed characters and keys that window messages bring.
#pragma once

#include <cstdint>

class CGUI;

// Once per frame, after the mouse has been read.
void UpdateGUIInput(CGUI* gui);
// The controls and panels of one window (the top one).
void HandleGUIMouse(CGUI* gui, int32_t slot);
// A typed character for the focused text edit.
void GUITextInputChar(CGUI* gui, int32_t character);
// A typed character for the chat line.
void ChatInputChar(CGUI* gui, int32_t character);
// A key-down message with its virtual key.
void GUIKeyDown(CGUI* gui, int32_t virtualKey);
// 1 while a text edit of a window takes the keys.
uint8_t GUITextFieldFocused();
// Hands the window procedure's key and character routes to the GUI object.
void InstallGUIInputRoutes(CGUI* gui);

// The subjects of the order menu's rows.
enum GameCommandSubject : int32_t { GAME_COMMAND_NOTHING = 0, GAME_COMMAND_GROUND = 1, GAME_COMMAND_GANGSTER = 2 };

// Unless a menu holds the world, the order menu is open, a window is dragged or
// the game is over: the ground point under the cursor becomes the GUI's cursor
// point (and the world's).
void PickGroundUnderCursor(CGUI* gui, float x, float y);
// A box selection may start where a gangster is steered or outside the order panels.
bool BoxSelectionMayStart(float x, float y);
// A gangster of the player's gang with respect left comes under direct control
// (the camera blends behind it); any other row is refused with a console line.
bool TakeControlOf(CGUI* gui, int32_t index);
// Keys 1 to 6 jump the camera to gangs 0 to 5 in use; Delete, offline and
// outside the editor, kills the selected gangsters of the player's gang.
void HandleGangKeys(CGUI* gui);
// A row of the order menu for its subject: row 6 of a building opens "Business
// Overview"; rows 0, 1 and 2 on the ground move, rush or patrol the selected
// gangsters there in a square formation; row 0 on a gangster attacks it, row 2
// takes control of it. Online each order goes to the server (message 82) with
// the selection's bits. 1 when the row did something.
int32_t HandleGameCommand(CGUI* gui, int32_t subject, int32_t row);
