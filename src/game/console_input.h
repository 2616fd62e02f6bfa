// Console lines from standard input, taken without waiting: the dedicated
// server's console, and a game run's with BX_CONSOLE_STDIN=1 (a supervisor or
// a test drives it line by line).
#pragma once

constexpr int CONSOLE_INPUT_LINE_LENGTH = 512;

class CConsoleInput {
public:
    using LineRunner = void (*)(const char* line);
    // Runs every whole line waiting on standard input. At its end the input is
    // no longer read; the program goes on.
    void Poll(LineRunner run);

private:
    void Take(char c, LineRunner run);

    char m_line[CONSOLE_INPUT_LINE_LENGTH] = {};
    int m_length = 0;
    bool m_overlong = false;
    bool m_closed = false;
};

// Whether BX_CONSOLE_STDIN asks a game run to read console lines from standard input.
bool ConsoleFromStandardInput();
