// The dedicated server's console: lines from its start-up file, from standard
// input and, with the right password, from the remote console. None of its
// commands starts a program.
#pragma once

enum ServerConsoleSource {
    SERVER_CONSOLE_STARTUP = 0,  // the start-up file, before the port opens
    SERVER_CONSOLE_INPUT = 1,    // standard input
    SERVER_CONSOLE_REMOTE = 2,   // a player's remote console
};

// Runs one line; false (with a printed reason) when it is not a command or
// not allowed from that source. A password is never printed.
bool ServerConsoleExecute(const char* line, ServerConsoleSource source);
// Runs every line of a start-up file; false when it cannot be read.
bool ServerConsoleExecuteFile(const char* path);
// Where the server's "define_vehicle" and "define_item" lines go: the world's
// definitions, installed by the program that hosts the world. Each gets the
// whole line; without a handler the lines are refused.
using ServerDefinitionHandler = void (*)(const char* line);
void SetServerDefinitionHandler(ServerDefinitionHandler handler);
// Set by "exit" and "quit": the server's loop stops.
bool ServerStopRequested();
void RequestServerStop();
