#include "base/text_lines.h"

#include <cstring>

#include "platform/os/paths.h"

FILE* OpenTextFile(const char* path) {
    if (!path) {
        return nullptr;
    }
    return os::OpenFile(path, "rb");
}

bool ReadTextLine(FILE* file, char* buffer, size_t size, bool* cut) {
    *cut = false;
    if (size == 0 || !std::fgets(buffer, static_cast<int>(size), file)) {
        if (size > 0) {
            buffer[0] = '\0';
        }
        return false;
    }
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] != '\n') {
        int c = std::fgetc(file);
        if (c == '\r') {
            c = std::fgetc(file);
        }
        if (c != EOF && c != '\n') {
            // Over-long line: keep what fits and skip the rest of it.
            *cut = true;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
    }
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) {
        buffer[--length] = '\0';
    }
    return true;
}
