// The in-game console: 100 lines of scroll-back, an input line with recall of the
// last executed line, and the interpreter of console lines (variables and commands).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CONSOLE_LINE_COUNT = 100;
constexpr int CONSOLE_LINE_LENGTH = 1024;
constexpr int CONSOLE_MAX_INPUT = 63;  // characters that can be typed on the input line

class CConsole {
public:
    void Open() { m_open = 1; }
    void Close() { m_open = 0; }
    uint8_t IsOpen() const { return m_open; }
    // Empties the scroll-back.
    void Clear();
    // Empties the scroll-back, closes the console and empties the input and previous lines.
    void Reset();
    // Draws the console over the screen while it is open.
    void Draw();

    uint8_t m_open;
    char m_input[CONSOLE_LINE_LENGTH];
    char m_previous[CONSOLE_LINE_LENGTH];                   // the input line as it was at the last execution
    char m_lines[CONSOLE_LINE_COUNT][CONSOLE_LINE_LENGTH];  // 0 newest, 99 oldest
    int32_t m_inputLength;
};

// Adds one line (at most 1023 characters) as the newest of the scroll-back and logs it
// as "CConsole::[...]". Does nothing before start-up has begun.
void ConsolePrint(CConsole* console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Runs one console line: a command, or a variable to show ("name show") or set
// ("name value"). Returns 1 when the line was interpreted, 0 when it was empty or began
// with a blank. `echo` is 1 for typed lines (they are printed back) and 0 for files.
int ConsoleExecute(CConsole* console, const char* line, uint8_t echo);

// Replaces each control byte (below 32 except tab, and 127) in `text` by '?', so console
// text can neither drive the terminal nor break the log's lines.
void FilterControlBytes(char* text);

// Copies `line` into `out` (cut to size - 1) with a remote-console password in it hidden:
// the text after "rcon_password", also when it is sent on with "rcon", becomes "********";
// so does the master log-in after "online login".
void MaskConsoleSecret(const char* line, char* out, size_t size);

// Runs a configuration file line by line ("Config.cfg", or a file named by "exec").
// Lines beginning with "//" or a blank are skipped.
void ExecConfigFile(const char* path, CConsole* console);

// Engine-timer milliseconds of the last open or close of the console by its key;
// opening and closing are each debounced by 125 ms against it.
extern double ConsoleToggleTime;
constexpr double CONSOLE_TOGGLE_DEBOUNCE_MS = 125.0;

// A typed character while the console is open.
void ConsoleKey(CConsole* console, int character);
// A key-down while the console is open; Up (38) recalls the last executed line.
void ConsoleKeyDown(CConsole* console, int virtualKey);
