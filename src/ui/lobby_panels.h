// The multiplayer lobby's panels: the "Lobby" window (the players' slots, the
// gang type and symbol of the local gang, the ready bar, the chat), the game-mode
// vote's notes and the "Map Selection" strip; and the lobby window's input
// (ready, lock, gang type, gang colour, the chat line sent on Enter).
#pragma once

#include <cstdint>

class CGUI;

constexpr int32_t LOBBY_GANG_TYPES = 3;
// The lobby window's check boxes of the ready and lock flags.
constexpr const char* LOBBY_READY_CAPTION = " I'M READY";
constexpr const char* LOBBY_LOCK_CAPTION = " LOCK GANG";

// The red level of the lobby's ready bar and its direction (1 = falling).
extern int32_t readyPulse;
extern uint8_t readyPulseFalling;
// The map tile under the cursor in "Map Selection" (the last one hovered).
extern int32_t hoveredMapTile;

// Steps the ready bar's pulse once: 0 while ready, else 5 a call between 0 and 255.
void StepReadyPulse(bool ready);
// Whether the local player holds a slot and is its gang's boss.
bool LocalPlayerIsBoss();
// The ARGB colour of a slot's gang: the gang colour's channels as bytes, or grey
// when the local slot is none or 7 or more, or the colour is not one of the gangs'.
uint32_t LobbySlotColour(int32_t colourIndex);

void DrawLobbyPanel(CGUI* gui, float x, float y);
void DrawGameModeVote(CGUI* gui, float x, float y);
// Draws the map strip and records the hovered and clicked tiles.
void DrawMapSelect(CGUI* gui, int32_t window, int32_t alpha, float x, float y);

// The lobby window `slot` under the pointer (its panel at x, y): the ready and
// lock check boxes, a boss's press on a gang type, a press on the colour label
// (the next gang colour), and the chat line sent when Enter was typed.
void HandleLobbyInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed);
