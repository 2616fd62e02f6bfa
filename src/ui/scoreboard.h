// The two-team score table of the robot game, drawn over the screen's centre
// while Tab is held: every robot slot with its name, kills, deaths and points,
// team 0 on the left and team 1 on the right.
#pragma once

#include <cstdint>

class CGUI;

constexpr int32_t SCOREBOARD_WIDTH = 700;
constexpr int32_t SCOREBOARD_HEIGHT = 516;
constexpr int32_t SCOREBOARD_ROW_HEIGHT = 15;

// Screen position of the player's row in the last drawing; (-1, -1) before the first.
extern float playerRowMark[2];

struct ScoreboardRow {
    int32_t slot;
    int32_t column;  // 0 left (team 0), 1 right (any other team)
    int32_t x, y;    // the name cell's top-left corner
    char name[32];
    char cells[4][16];  // kills, deaths, points, "frame rate|ping"
};

// The panel's top-left corner for a screen of w x h.
void ScoreboardOrigin(int32_t w, int32_t h, int32_t* x0, int32_t* y0);
// The title: the server and its player count while connected, else offline
// practice with the robot count.
void ScoreboardTitle(char* out, int outSize);
// Lays out the rows, each column growing downwards; returns the number of rows
// written (at most `capacity`). Offline: robot slots 0 .. count - 1 in slot
// order, by team. In an online game: the used player slots, the local gang's
// players on the left and the other gangs' on the right, each with its gang's
// points and its frame rate and ping from the server (no kills or deaths are
// kept per player: "-").
int32_t LayOutScoreboard(int32_t x0, int32_t y0, ScoreboardRow* rows, int32_t capacity);
void DrawScoreboard(CGUI* gui);
