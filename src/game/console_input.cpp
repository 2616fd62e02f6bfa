/*
 * Turns whatever bytes are waiting on standard input into whole lines and hands them to the
 * caller's function. Poll reads chunks and Take gathers them in m_line, which persists between
 * calls, so a line may arrive in pieces.
 */
#include "game/console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/log.h"

void CConsoleInput::Poll(LineRunner run) {
    if (m_closed) return;
    pollfd wait{STDIN_FILENO, POLLIN, 0};
    // A timeout of 0 keeps the frame from waiting; POLLHUP lets read meet the end and set
    // m_closed.
    while (poll(&wait, 1, 0) > 0 && (wait.revents & (POLLIN | POLLHUP))) {
        char chunk[256];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof(chunk));
        if (got <= 0) {
            m_closed = true;
            return;
        }
        for (ssize_t i = 0; i < got; ++i) Take(chunk[i], run);
    }
}

void CConsoleInput::Take(char c, LineRunner run) {
    if (c == '\n') {
        m_line[m_length] = '\0';
        if (!m_overlong) run(m_line);
        m_length = 0;
        m_overlong = false;
        return;
    }
    if (m_overlong) return;
    if (m_length + 1 >= CONSOLE_INPUT_LINE_LENGTH) {
        WriteLog("Console input line longer than %d characters ignored", CONSOLE_INPUT_LINE_LENGTH - 1);
        m_overlong = true;
        return;
    }
    m_line[m_length++] = c;
}

bool ConsoleFromStandardInput() {
    const char* value = std::getenv("BX_CONSOLE_STDIN");
    return value && std::strcmp(value, "1") == 0;
}
