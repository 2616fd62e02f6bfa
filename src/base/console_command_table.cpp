/*
 * Names the console commands and passes a chosen one on to whoever carries it out. ConsoleExecute
 * looks up the first word here and hands the row to RunConsoleCommandRow, which calls the
 * installed runner. SetConsoleCommandRunner must therefore come before the first command that is
 * meant to have an effect.
 */
#include "base/console_commands.h"

#include "base/console_names.h"
#include "base/log.h"

// The position is the command's identity: the order must match ConsoleCommandIndex, since the
// runner receives only the row number.
const ConsoleCommandRow ConsoleCommands[CONSOLE_COMMAND_COUNT] = {
    {"clear"},
    {"exit"},
    {"help"},
    {"version"},
    {"command_list"},
    {"variable_list"},
    {"exec"},
    {"define_item"},
    {"define_vehicle"},
    {"loadmap"},
    {"savemap"},
    {"define_fnames"},
    {"define_lnames"},
    {"define_nnames"},
    {"define_gang"},
    {"view_actor"},
    {"view_vehicle"},
    {"generate_package"},
    {"say"},
    {"simulate_crash"},
    {"show_me_the_money"},
    {"i_win_sucka"},
    {"rcon_password"},
    {"rcon"},
    {"open_web_browser"},
    {"reset_physics"},
    {"kill"},
    {"reload_shaders"},
    {"hdr_key_val"},
    {"uncache_textures"},
    {"resetdevice"},
    {"resize_vbs"},
    {"calc_lightmaps"},
    {"set_gravity"},
    {"city_editor"},
    {"play_city"},
    {"lobby"},
    {"online"},
    {"gang_order"},
    {"input_script"},
    {"actor_screen"},
    {"control_gangster"},
};

char RconPassword[RCON_PASSWORD_LENGTH] = {};

namespace {

const char kDashes[] = "-------------------------------------";  // 37

ConsoleCommandRunner g_consoleCommandRunner = nullptr;

}  // namespace

// "RCON" gives 23, which is CMD_RCON; -1 makes ConsoleExecute treat the line as a variable.
int FindConsoleCommand(const char* name) {
    for (int row = 0; row < CONSOLE_COMMAND_COUNT; ++row) {
        if (ConsoleNameEquals(ConsoleCommands[row].name, name)) {
            return row;
        }
    }
    return -1;
}

void ListConsoleCommands(CConsole* console) {
    ConsolePrint(console, "Listing console commands...");
    ConsolePrint(console, "%s", kDashes);
    for (const ConsoleCommandRow& row : ConsoleCommands) {
        ConsolePrint(console, " %s", row.name);
    }
    ConsolePrint(console, "%s", kDashes);
}

// Prints 119 lines into a scroll-back of 100, so the heading, the first rule and rows 0 to 16 have
// been pushed out by the end.
void ListConsoleVariables(CConsole* console) {
    ConsolePrint(console, "Listing game variables...");
    ConsolePrint(console, "%s", kDashes);
    for (const ConsoleVariableRow& row : ConsoleVariables) {
        ConsolePrint(console, " %s = %f", row.name, row.value);
    }
    ConsolePrint(console, "%s", kDashes);
}

void SetConsoleCommandRunner(ConsoleCommandRunner runner) { g_consoleCommandRunner = runner; }

// The row indexes the table unchecked, so callers must rule out -1 first.
void RunConsoleCommandRow(CConsole* console, int row, const ConsoleLine& line) {
    if (!g_consoleCommandRunner) {
        WriteLog("CConsole::[No command bodies installed; '%s' is not run]", ConsoleCommands[row].name);
        return;
    }
    g_consoleCommandRunner(console, row, line);
}
