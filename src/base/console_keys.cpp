/*
 * Turns key presses into edits of the console's input line. Typed characters arrive through
 * ConsoleKey, which appends, erases, runs the line or closes the console, while ConsoleKeyDown
 * handles recall. m_input and m_inputLength must change together.
 */
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"

double ConsoleToggleTime = 0;

namespace {
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_GRAVE = 96;
constexpr int KEY_TILDE = 126;
constexpr int VK_UP_KEY = 38;
}  // namespace

void ConsoleKey(CConsole* console, int character) {
    switch (character) {
        case KEY_BACKSPACE:
            if (console->m_inputLength > 0) {
                --console->m_inputLength;
                console->m_input[console->m_inputLength] = ' ';
            }
            return;
        case KEY_TAB:
        case KEY_ESCAPE:
            return;
        case KEY_ENTER:
            // A line that runs is saved for recall and cleared by ConsoleExecute; an empty one, or
            // one starting with a blank, is left as it is.
            ConsoleExecute(console, console->m_input, 1);
            return;
        case KEY_GRAVE:
        case KEY_TILDE: {
            double now = GetEngineTime(&g_engineCore);
            // With the last toggle at 1000 ms, a press at 1100 is ignored and one at 1125 closes.
            if (now - ConsoleToggleTime >= CONSOLE_TOGGLE_DEBOUNCE_MS) {
                console->Close();
                ConsoleToggleTime = now;
            }
            return;
        }
        default:
            // Control codes have no glyph on the input line.
            if (character < 32 || character == 127 || character > 255) {
                return;
            }
            // Stopping at 63 characters leaves m_input[63] as the terminator.
            if (console->m_inputLength < CONSOLE_MAX_INPUT) {
                console->m_input[console->m_inputLength] = static_cast<char>(character);
                ++console->m_inputLength;
            }
            return;
    }
}

void ConsoleKeyDown(CConsole* console, int virtualKey) {
    if (virtualKey != VK_UP_KEY) {
        return;
    }
    std::memcpy(console->m_input, console->m_previous, sizeof(console->m_input));
    // Zeroing from index 63 on keeps the strlen below within the typing limit.
    std::memset(console->m_input + CONSOLE_MAX_INPUT, 0, sizeof(console->m_input) - CONSOLE_MAX_INPUT);
    console->m_inputLength = static_cast<int32_t>(std::strlen(console->m_input));
}
