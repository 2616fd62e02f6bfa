// The spectator's state and its HUD: free-look or following a robot, the robot
// followed, target cycling over the robots in use, and the overlay with the
// unit markers and labels, the help texts and the chat line.
#pragma once

#include <cstdint>

class CGUI;

enum SpectatorSubMode : int32_t {
    SPECTATOR_FREE_LOOK = 0,
    SPECTATOR_FOLLOW = 1,
};

constexpr double SPECTATOR_MODE_WAIT_MS = 300.0;    // Space toggles at most this often
constexpr double SPECTATOR_TARGET_WAIT_MS = 100.0;  // mouse buttons cycle at most this often
constexpr float SPECTATOR_PITCH_LIMIT = 50.0f;
constexpr float SPECTATOR_MOUSE_LOOK = 0.35f;

struct SpectatorState {
    int32_t subMode;
    int32_t target;  // robot followed
    double lastModeChange;
    double lastTargetChange;
};
extern SpectatorState g_spectator;

// The first robot in use, or -1 when none is.
int32_t FirstSpectatorTarget();
// The next (step +1) or previous (step -1) robot in use from `current`,
// wrapping between 63 and 0, at most 64 steps; `current` itself when none
// other is in use, -1 when no robot at all is.
int32_t CycleSpectatorTarget(int32_t current, int32_t step);
// A followed index is used only inside the robot pool.
bool SpectatorTargetValid(int32_t target);

// The help lines of the current sub-mode, with their heights above the screen's bottom.
struct SpectatorHelpLine {
    const char* text;
    int32_t shadowUp, textUp;  // pixels above the bottom edge
    uint32_t shadowColour, colour;
    int32_t font;  // 0 engine font, 1 small Arial, 2 Impact
};
// Fills up to `capacity` lines (the followed-index line is formatted into `followText`).
int32_t SpectatorHelpLines(int32_t subMode, int32_t target, char* followText, int followTextSize,
                           SpectatorHelpLine* lines, int32_t capacity);

// The spectator HUD: unit markers, distance markers and labels (sprites, the
// move marker, then texts), the scoreboard while Tab is held, the help texts
// and the chat line (or the offline notice).
void DrawSpectatorOverlay(CGUI* gui);

// Enters watching: free-look, windows closed, the local gang leaves the game.
void StartSpectating(CGUI* gui);
// Leaves watching: windows closed and the GUI's per-game state emptied.
void StopSpectating(CGUI* gui);
