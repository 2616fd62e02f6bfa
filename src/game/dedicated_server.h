// The dedicated-server mode ("BrontaxOnline server"): no window, no sound, no
// input devices; the game server's own fixed-rate loop.
#pragma once

// Frames a second of the server's loop.
constexpr int DEDICATED_SERVER_RATE = 30;

// Reads the start-up file (BX_SERVER_CONFIG, default "server.cfg"), starts the
// server, runs its loop with console lines from standard input until "exit",
// SIGINT or SIGTERM, then tells the players and stops. The exit code: 0, or 1
// when the server could not start.
int RunDedicatedServer();
