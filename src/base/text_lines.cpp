#include "base/text_lines.h"

#include "platform/os/paths.h"

FILE* OpenTextFile(const char* path) {
    if (!path) {
        return nullptr;
    }
    return os::OpenFile(path, "rb");
}

bool ReadTextLine(FILE* file, char* buffer, size_t size, uint32_t* flags) {
    *flags = 0;
    if (size == 0) {
        return false;
    }
    buffer[0] = '\0';
    int c = std::getc(file);
    if (c == EOF) {
        return false;
    }
    size_t length = 0;
    bool stopped = false;  // a zero byte ended the text; the rest of the line is skipped
    for (; c != EOF && c != '\n' && c != '\r'; c = std::getc(file)) {
        if (c == '\0') {
            *flags |= TEXT_LINE_NUL;
            stopped = true;
        } else if (stopped) {
            continue;
        } else if (length + 1 < size) {
            buffer[length++] = static_cast<char>(c);
        } else {
            *flags |= TEXT_LINE_CUT;
            stopped = true;
        }
    }
    buffer[length] = '\0';
    if (c == '\r') {
        // "\r\n" is one line end; a lone "\r" ends the line by itself.
        int next = std::getc(file);
        if (next != '\n' && next != EOF) {
            std::ungetc(next, file);
        }
    }
    return true;
}
