// The city editor's screen furniture over the GUI: the menu bar that opens its
// windows, the title, the tool's name and tip, and the status line.
#pragma once

#include <cstdint>

class CGUI;

constexpr int EDITOR_MENU_ENTRIES = 8;
constexpr float EDITOR_MENU_BAR_HEIGHT = 16.0f;

// Draws the menu bar, title and status line, and turns a left click on a menu
// entry into its window (entries 0 to 5), the physics editor (6) or leaving (7).
void DrawEditorPanels(CGUI* gui);
// The name and tip the status line shows for the current tool.
const char* EditorToolName(int32_t tool, uint8_t physicsEditor);
const char* EditorToolTip(int32_t tool, uint8_t physicsEditor, int32_t roadState);
// The menu entry under (x, y), or -1; `captionWidths` gives each caption's width.
int32_t EditorMenuEntryAt(const int32_t captionWidths[EDITOR_MENU_ENTRIES], float x, float y);
