// Console and Config.cfg lines: the bytes run as a configuration file through
// ExecConfigFile (variables, define lines and commands), and each line typed on
// the console. Lines whose command reads or writes files, starts a process or
// reaches the network are blanked first: exec, loadmap, savemap,
// generate_package, calc_lightmaps, open_web_browser, rcon, say.
#include <cctype>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/console_commands.h"
#include "base/gang_name_lists.h"
#include "fuzz_support.h"
#include "game/game_engine.h"

namespace {

// The command row of the line's first word, or -1.
int CommandRow(const std::string& line) {
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    return FindConsoleCommand(line.substr(start, end - start).c_str());
}

bool Refused(const std::string& line) {
    switch (CommandRow(line)) {
        case CMD_EXEC:
        case CMD_LOADMAP:
        case CMD_SAVEMAP:
        case CMD_GENERATE_PACKAGE:
        case CMD_CALC_LIGHTMAPS:
        case CMD_OPEN_WEB_BROWSER:
        case CMD_RCON:
        case CMD_SAY:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart(true);
    FuzzResetEngine();
    std::memset(GangDefinitions, 0, sizeof(GangDefinitions));
    std::memset(RconPassword, 0, sizeof(RconPassword));
    g_engine.m_state = ENGINE_STATE_MENUS;
    // The file's lines as the file reader splits them; a zero ends the C text of a line.
    std::string text, line;
    // Typed lines print their echo and the long lists; a few are enough, as every
    // printed line moves the whole scroll-back.
    constexpr int kTypedLines = 8;
    std::string lines[kTypedLines];
    int lineCount = 0;
    for (size_t i = 0; i <= size; ++i) {
        char c = i < size ? char(data[i]) : '\n';
        if (c != '\n' && c != '\r') {
            line.push_back(c);
            continue;
        }
        std::string cText = line.substr(0, std::strlen(line.c_str()));
        if (Refused(cText) || line.size() > 1000) line.clear();
        text += line;
        text.push_back('\n');
        if (lineCount < kTypedLines) lines[lineCount++] = line;
        line.clear();
    }
    if (!FuzzWriteFile("Config.cfg", reinterpret_cast<const uint8_t*>(text.data()), text.size())) return 0;
    ExecConfigFile("Config.cfg", &g_engine.m_console);
    for (int i = 0; i < lineCount; ++i) {
        // Typed, the lists print a hundred fixed lines each; from the file they were run quietly.
        int row = CommandRow(lines[i]);
        if (lines[i].empty() || row == CMD_HELP || row == CMD_COMMAND_LIST || row == CMD_VARIABLE_LIST) continue;
        ConsoleExecute(&g_engine.m_console, lines[i].c_str(), 1);
    }
    return 0;
}
