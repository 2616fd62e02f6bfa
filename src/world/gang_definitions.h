// The gang definitions of the "define_gang" console lines: a name and eleven
// numbers for each of the three definitions. Only the log reads them.
#pragma once

#include <cstdint>

class CConsole;

constexpr int GANG_DEFINITION_SLOTS = 3;
constexpr int GANG_DEFINITION_NAME_LENGTH = 32;
constexpr int GANG_DEFINITION_VALUES = 11;

struct GangDefinitionValues {
    char name[GANG_DEFINITION_NAME_LENGTH];
    int32_t values[GANG_DEFINITION_VALUES];
};
extern GangDefinitionValues GangDefinitionRows[GANG_DEFINITION_SLOTS];

// "define_gang INDEX NAME V1 .. V11": fills definition INDEX (0 .. 2) and logs
// it. A line with a field missing or left over, an index outside 0 .. 2, a name of
// 32 characters or more or a value that is not a 32-bit whole number is refused
// whole with a console line. 1 when the line was taken.
int DefineGang(CConsole* console, const char* line);
