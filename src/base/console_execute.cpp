#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/console_commands.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "base/text_lines.h"

namespace {

constexpr int CONFIG_LINE_LENGTH = 2048;
// exec files may run further exec files, but not without end.
constexpr int MAX_EXEC_DEPTH = 8;
int ExecDepth = 0;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies the word starting at the first non-space character from `text` into `word`
// (cut to size - 1) and returns where the word ends.
const char* TakeWord(const char* text, char* word, size_t size) {
    while (*text && IsSpace(*text)) {
        ++text;
    }
    size_t used = 0;
    while (*text && !IsSpace(*text)) {
        if (used + 1 < size) {
            word[used++] = *text;
        }
        ++text;
    }
    word[used] = '\0';
    return text;
}

bool ParseNumber(const char* text, float* value) {
    char* end = nullptr;
    *value = std::strtof(text, &end);
    if (end == text) {
        *value = 0;
        return false;
    }
    return true;
}

void RunVariableLine(CConsole* console, const ConsoleLine& line) {
    int row = FindConsoleVariable(line.name);
    if (row < 0) {
        ConsolePrint(console, "Unknown command/variable '%s'", line.name);
        return;
    }
    char upper[CONSOLE_LINE_LENGTH];
    size_t i = 0;
    for (; line.argument[i] && i + 1 < sizeof(upper); ++i) {
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line.argument[i])));
    }
    upper[i] = '\0';
    // A name on its own shows the value, as "show" does.
    if (std::strcmp(upper, "SHOW") == 0 || upper[0] == '\0') {
        if (line.echo) {
            ConsolePrint(console, "%s is %f", line.name, ConsoleVariables[row].value);
        }
        return;
    }
    if (!line.hasValue) {
        ConsolePrint(console, "Refused '%s': '%s' is not a number", line.name, line.argument);
        return;
    }
    ConsoleVariables[row].value = line.value;
    if (line.echo) {
        ConsolePrint(console, "%s set to %f", line.name, line.value);
    }
}

bool IsSecretCommand(const char* word) { return FindConsoleCommand(word) == CMD_RCON_PASSWORD; }

}  // namespace

void MaskConsoleSecret(const char* line, char* out, size_t size) {
    if (size == 0) {
        return;
    }
    std::snprintf(out, size, "%s", line ? line : "");
    char first[CONSOLE_LINE_LENGTH];
    char second[CONSOLE_LINE_LENGTH];
    const char* afterFirst = TakeWord(out, first, sizeof(first));
    const char* afterSecret = nullptr;
    if (IsSecretCommand(first)) {
        afterSecret = afterFirst;
    } else if (FindConsoleCommand(first) == CMD_RCON) {
        const char* afterSecond = TakeWord(afterFirst, second, sizeof(second));
        if (IsSecretCommand(second)) {
            afterSecret = afterSecond;
        }
    } else if (FindConsoleCommand(first) == CMD_ONLINE) {
        // "online login <user> <password>": the master log-in is never shown, user name included.
        const char* afterSecond = TakeWord(afterFirst, second, sizeof(second));
        if (std::strcmp(second, "login") == 0) {
            afterSecret = afterSecond;
        }
    }
    if (afterSecret) {
        size_t kept = static_cast<size_t>(afterSecret - out);
        std::snprintf(out + kept, size - kept, " ********");
    }
}

int ConsoleExecute(CConsole* console, const char* line, uint8_t echo) {
    if (!console || !line || line[0] == '\0' || line[0] == ' ') {
        return 0;
    }
    // The line may be the console's own input line, which the command below may change.
    char text[CONFIG_LINE_LENGTH];
    std::snprintf(text, sizeof(text), "%s", line);
    FilterControlBytes(text);

    char name[CONSOLE_LINE_LENGTH];
    char argument[CONSOLE_LINE_LENGTH];
    const char* afterName = TakeWord(text, name, sizeof(name));
    TakeWord(afterName, argument, sizeof(argument));
    ConsoleLine parsed{};
    parsed.line = text;
    parsed.name = name;
    parsed.argument = argument;
    parsed.rest = *afterName ? afterName + 1 : afterName;
    parsed.echo = echo;
    parsed.hasValue = ParseNumber(argument, &parsed.value) && std::isfinite(parsed.value) ? 1 : 0;

    int row = FindConsoleCommand(name);
    if (echo) {
        // A remote-console password never reaches the scroll-back or the log in the clear.
        char shown[CONFIG_LINE_LENGTH];
        MaskConsoleSecret(text, shown, sizeof(shown));
        ConsolePrint(console, "%s", shown);
    }
    if (row >= 0) {
        RunConsoleCommandRow(console, row, parsed);
    } else {
        RunVariableLine(console, parsed);
    }

    // The recall keeps the whole line, so a recalled password line sets the same password.
    std::memcpy(console->m_previous, console->m_input, sizeof(console->m_previous));
    console->m_inputLength = 0;
    std::memset(console->m_input, 0, sizeof(console->m_input));
    return 1;
}

namespace {

// A file the disk does not hold is read out of the game's archive, so a
// package-only install runs the scripts its start-up file names. `buffer` keeps
// the archived bytes until the caller has closed the file and freed it.
FILE* OpenConfigFile(const char* path, char** buffer) {
    if (FILE* file = OpenTextFile(path)) return file;
    const CPackage& package = g_engineCore.m_package[0];
    if (package.FindFile(path) < 0) return nullptr;
    size_t size = 0;
    FILE* sink = open_memstream(buffer, &size);
    const bool copied = sink && package.ExportFile(path, sink);
    FILE* file = copied && size > 0 ? fmemopen(*buffer, size, "r") : nullptr;
    if (!file) {
        std::free(*buffer);
        *buffer = nullptr;
    }
    return file;
}

}  // namespace

void ExecConfigFile(const char* path, CConsole* console) {
    if (!path) {
        path = "";
    }
    WriteLog("CConsole::[Executing config file '%s']", path);
    if (ExecDepth >= MAX_EXEC_DEPTH) {
        ConsolePrint(console, "Refused exec of '%s': files nested deeper than %d", path, MAX_EXEC_DEPTH);
        return;
    }
    char* archived = nullptr;
    FILE* file = OpenConfigFile(path, &archived);
    if (!file) {
        WriteLog("CConsole::[Unable to read config file '%s']", path);
        return;
    }
    ++ExecDepth;
    char line[CONFIG_LINE_LENGTH];
    uint32_t flags = 0;
    int number = 0;
    while (ReadTextLine(file, line, sizeof(line), &flags)) {
        ++number;
        if (flags & TEXT_LINE_NUL) {
            ConsolePrint(console, "Refused line %d of '%s': it holds a zero byte", number, path);
            continue;
        }
        if (flags & TEXT_LINE_CUT) {
            ConsolePrint(console, "Line %d of '%s' is longer than %d characters; the rest was cut", number, path,
                         CONFIG_LINE_LENGTH - 1);
        }
        if (line[0] == '\0' || line[0] == ' ' || (line[0] == '/' && line[1] == '/')) {
            continue;
        }
        ConsoleExecute(console, line, 0);
    }
    --ExecDepth;
    std::fclose(file);
    std::free(archived);
}
