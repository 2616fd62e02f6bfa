// Name lists of the gang definitions, filled by the console lines define_fnames,
// define_lnames and define_nnames: "define_fnames 2 Tony.Vito.Sal.end."
#pragma once

#include <cstdint>

#include "base/console.h"

constexpr int GANG_DEFINITION_COUNT = 3;
constexpr int GANG_NAME_SLOTS = 64;  // slot 0 is never written
constexpr int GANG_NAME_LENGTH = 32;

struct GangNameList {
    char names[GANG_NAME_SLOTS][GANG_NAME_LENGTH];
    int32_t count;  // the highest slot written
};

struct GangDefinitionNames {
    GangNameList firstNames;
    GangNameList lastNames;
    GangNameList nicknames;
};

extern GangDefinitionNames GangDefinitions[GANG_DEFINITION_COUNT];

enum GangNameKind { GANG_FIRST_NAMES, GANG_LAST_NAMES, GANG_NICKNAMES };

// Fills one list from a whole define_*names line. A line whose gang number is missing
// or out of range, or that holds a name of 32 characters or more, is refused with a
// console line and changes nothing. Returns 1 when the line was taken.
int DefineGangNames(CConsole* console, GangNameKind kind, const char* line);
