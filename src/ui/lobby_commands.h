// The online flow's commands: join the selected server row, back to the lobby,
// start the multiplayer game, and the lobby's choices (ready, gang colour,
// map vote). The menus and the console's "lobby" command both run them.
#pragma once

#include <cstdint>

class CGUI;

// The server finder's selected row (0 .. row count - 1).
extern int32_t selectedServerRow;

// Joins the selected row of the server list: the player name, the chat
// history cleared, a new connection, the "Lobby" window.
void JoinSelectedServer(CGUI* gui);
// The start of a multiplayer game (the server's start message): the server's
// seed, the menus closed. The world of the started map is not loaded yet.
void StartMultiplayerGame(CGUI* gui);
// Flips the local ready flag the lobby message carries.
void ToggleLobbyReady();
// "lobby search", "lobby join <row>", "lobby ready", "lobby colour <0..6>",
// "lobby vote <map>", "lobby back"; a wrong line is answered on the console.
void RunLobbyCommand(const char* word, const char* rest);
