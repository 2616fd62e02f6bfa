// The bodies of the console commands, installed into the base's command table.
#pragma once

#include "base/console_commands.h"

// Runs the command in row `row` of the table.
void RunConsoleCommand(CConsole* console, int row, const ConsoleLine& line);
