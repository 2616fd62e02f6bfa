// The city editor's input step: leaving, the console key, R and Delete on the
// cursor cell, the tool and brush values from the top editor window, the current
// tool on the ground under the mouse, and last the GUI's own input step.
#pragma once

class CGUI;

// One editor update's input; the keyboard and mouse have been polled.
void EditorInput(CGUI* gui);
// The tool and its values from the top window, by its title ("Terrain", "Road",
// "Buildings", "File", "Environment"); no window open: no tool.
void ReadEditorPanels(CGUI* gui);
// True when a window lies under (x, y).
bool WindowUnderCursor(const CGUI* gui, float x, float y);
