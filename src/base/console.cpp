/*
 * Keeps the console's scroll-back as a stack of fixed-size rows. A printed line is formatted,
 * stripped of control bytes, pushed in at row 0 and then logged.
 */
#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/engine_core.h"
#include "base/log.h"

void CConsole::Clear() { std::memset(m_lines, 0, sizeof(m_lines)); }

void CConsole::Reset() {
    Clear();
    m_open = 0;
    std::memset(m_input, 0, sizeof(m_input));
    std::memset(m_previous, 0, sizeof(m_previous));
    m_inputLength = 0;
}

void FilterControlBytes(char* text) {
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        if ((c < 32 && c != '\t') || c == 127) {
            *text = '?';
        }
    }
}

namespace {

// Filters a printed line; a line end at its very end (some messages carry one) is kept.
void FilterPrintedLine(char* text) {
    size_t length = std::strlen(text);
    bool lineEnd = length > 0 && text[length - 1] == '\n';
    FilterControlBytes(text);
    // The filter has just turned this line end into '?', so it is put back; "a\nb\n" ends as
    // "a?b\n".
    if (lineEnd) {
        text[length - 1] = '\n';
    }
}

}  // namespace

void ConsolePrint(CConsole* console, const char* fmt, ...) {
    if (!g_engineCore.m_logging || !console) {
        return;
    }
    char text[CONSOLE_LINE_LENGTH];
    va_list args;
    va_start(args, fmt);
    // A line that is too long is only cut, still terminated; a negative result means formatting
    // failed.
    if (vsnprintf(text, sizeof(text), fmt, args) < 0) {
        text[0] = '\0';
    }
    va_end(args);
    FilterPrintedLine(text);
    // Rows 0 to 98 move to 1 to 99 and the oldest drops out; the ranges overlap, hence memmove.
    std::memmove(console->m_lines[1], console->m_lines[0], sizeof(console->m_lines) - sizeof(console->m_lines[0]));
    std::memcpy(console->m_lines[0], text, sizeof(text));
    WriteLog("CConsole::[%s]", text);
}
