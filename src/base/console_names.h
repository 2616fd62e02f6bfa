// Name matching shared by the variable and command tables.
#pragma once

#include <strings.h>

#include <cstring>

#include "base/console_variables.h"

// Case-insensitive match; a name longer than 63 characters matches nothing.
inline bool ConsoleNameEquals(const char* tableName, const char* name) {
    if (!name || strnlen(name, CONSOLE_NAME_LENGTH) >= CONSOLE_NAME_LENGTH) {
        return false;
    }
    return strcasecmp(tableName, name) == 0;
}
