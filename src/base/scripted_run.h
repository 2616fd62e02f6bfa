// Scripted runs: a frame limit (BX_FRAME_LIMIT), console lines at given frames
// (BX_CONSOLE_SCRIPT, lines "FRAME console line"), and a fixed step of the
// virtual clock per frame when BX_CLOCK is "virtual".
#pragma once

#include <cstdint>

constexpr int SCRIPT_LINE_COUNT = 256;
constexpr int SCRIPT_LINE_LENGTH = 256;
constexpr double SCRIPT_FRAME_MS = 33.333332;

struct ScriptedLine {
    int32_t frame;
    char text[SCRIPT_LINE_LENGTH];
};

struct ScriptedRun {
    int32_t frameLimit;  // 0 = none
    ScriptedLine lines[SCRIPT_LINE_COUNT];
    int32_t lineCount;
    int32_t frame;  // frames run so far
};

extern ScriptedRun g_scriptedRun;

// Reads one script line; false (with a logged error) for a malformed one.
bool ParseScriptLine(const char* line, ScriptedLine* out);
// Reads the script file; bad lines are logged and skipped. False when it doesn't open.
bool LoadConsoleScript(const char* path, ScriptedRun* run);
// Reads the BX_ settings of a scripted run.
void SetupScriptedRun();
// Called before each frame: at the frame limit it sets the quit state and is
// false (no frame runs); otherwise it runs the console lines due at this frame,
// steps the virtual clock and is true.
bool ScriptedRunFrame();
