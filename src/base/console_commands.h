// The console commands: a table of names, each command chosen by its row.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "base/console_variables.h"

constexpr int CONSOLE_COMMAND_COUNT = 42;

struct ConsoleCommandRow {
    char name[CONSOLE_NAME_LENGTH];
};

enum ConsoleCommandIndex {
    CMD_CLEAR = 0,
    CMD_EXIT,
    CMD_HELP,
    CMD_VERSION,
    CMD_COMMAND_LIST,
    CMD_VARIABLE_LIST,
    CMD_EXEC,
    CMD_DEFINE_ITEM,
    CMD_DEFINE_VEHICLE,
    CMD_LOADMAP,
    CMD_SAVEMAP,
    CMD_DEFINE_FNAMES,
    CMD_DEFINE_LNAMES,
    CMD_DEFINE_NNAMES,
    CMD_DEFINE_GANG,
    CMD_VIEW_ACTOR,
    CMD_VIEW_VEHICLE,
    CMD_GENERATE_PACKAGE,
    CMD_SAY,
    CMD_SIMULATE_CRASH,
    CMD_SHOW_ME_THE_MONEY,
    CMD_I_WIN_SUCKA,
    CMD_RCON_PASSWORD,
    CMD_RCON,
    CMD_OPEN_WEB_BROWSER,
    CMD_RESET_PHYSICS,
    CMD_KILL,
    CMD_RELOAD_SHADERS,
    CMD_HDR_KEY_VAL,
    CMD_UNCACHE_TEXTURES,
    CMD_RESETDEVICE,
    CMD_RESIZE_VBS,
    CMD_CALC_LIGHTMAPS,
    CMD_SET_GRAVITY,
    CMD_CITY_EDITOR,
    CMD_PLAY_CITY,
    CMD_LOBBY,   // lobby <search|join row|ready|colour c|vote m|back>: the server finder and lobby
    CMD_ONLINE,  // online <login user password|lan|internet|join row|whos|ranks|symbol|upload|news|status>
    // gang_order <kind> <x> <z> <selection> [target]: an order for the gang's gangsters online
    CMD_GANG_ORDER,
    // input_script <file>: with scripted input, plays the file's events from the next frame on
    CMD_INPUT_SCRIPT,
    // actor_screen <row>: where the actor's body shows on the screen (the point the cursor picks)
    CMD_ACTOR_SCREEN,
    // control_gangster <row>: steers one of the player's own gangsters, as the order menu's row does
    CMD_CONTROL_GANGSTER,
};

extern const ConsoleCommandRow ConsoleCommands[CONSOLE_COMMAND_COUNT];

// One console line taken apart by ConsoleExecute.
struct ConsoleLine {
    const char* line;      // the whole line
    const char* name;      // first word
    const char* argument;  // second word
    const char* rest;      // everything after the first word and the one blank after it
    float value;           // the argument as a number, 0 when it is none
    uint8_t hasValue;      // 1 when the argument is a finite number
    uint8_t echo;          // 1 for typed lines, 0 for lines from files
};

// Row of the first command whose name matches without regard to letter case, or -1.
int FindConsoleCommand(const char* name);
// The bodies of the commands reach into the subsystems: the top installs them when the
// engine object is built. With none installed a command is logged and not run.
using ConsoleCommandRunner = void (*)(CConsole* console, int row, const ConsoleLine& line);
void SetConsoleCommandRunner(ConsoleCommandRunner runner);
void RunConsoleCommandRow(CConsole* console, int row, const ConsoleLine& line);

void ListConsoleCommands(CConsole* console);
void ListConsoleVariables(CConsole* console);

// The remote-console password (at most 15 characters) that remote-console commands carry.
// It belongs with the network client; it lives here until the client exists.
constexpr int RCON_PASSWORD_LENGTH = 16;
extern char RconPassword[RCON_PASSWORD_LENGTH];

// Versions shown by the banner and the "version" command.
constexpr int GAME_VERSION_MAJOR = 0;
constexpr int GAME_VERSION_MINOR = 101;
