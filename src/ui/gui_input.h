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
