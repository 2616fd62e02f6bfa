// The city editor's frame, run by the main loop in place of the game frame while
// the engine's editor byte is set.
#pragma once

class CGameEngine;

// At most m_editorUpdateRate updates a second (input, GUI, world, the periodic
// clearing, the animation clock and the editor's time of day); the frame is
// drawn on every call.
void EditorFrame(CGameEngine* engine);
// The editor's clock values into the world's: hour, minute and night.
void ApplyEditorTimeOfDay(float hours);
