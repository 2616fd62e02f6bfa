/*
 * Turns one console line into a gang definition row. DefineGang splits the line into fixed-size
 * fields, checks the field count, index, name length and numbers in that order, and writes the row
 * after the last check has passed, so a refused line leaves the earlier definition intact. Refuse
 * prints the reason and supplies the 0 that DefineGang returns.
 */
#include "world/gang_definitions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/log.h"

GangDefinitionValues GangDefinitionRows[GANG_DEFINITION_SLOTS] = {};

namespace {

constexpr int FIELD_COUNT = 3 + GANG_DEFINITION_VALUES;  // keyword, index, name, values
constexpr int FIELD_LENGTH = 64;

// Splits at blanks into at most `limit` fields of fewer than FIELD_LENGTH
// characters; -1 when a field is too long or there are more fields.
int SplitFields(const char* line, char fields[][FIELD_LENGTH], int limit) {
    int count = 0;
    const char* p = line;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (!*p) return count;
        // Tested once a further field has begun, so blanks after the last allowed field do no
        // harm.
        if (count == limit) return -1;
        int length = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            if (length == FIELD_LENGTH - 1) return -1;
            fields[count][length++] = *p++;
        }
        fields[count][length] = '\0';
        ++count;
    }
}

bool ParseInt(const char* text, int32_t* out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // errno catches numbers beyond long, the end pointer catches text such as 12x, and the range
    // test catches values that fit a 64-bit long but not 32 bits.
    if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

int Refuse(CConsole* console, const char* why) {
    ConsolePrint(console, "Refused 'define_gang': %s", why);
    return 0;
}

}  // namespace

int DefineGang(CConsole* console, const char* line) {
    char fields[FIELD_COUNT][FIELD_LENGTH];
    // A null line counts as empty and fails the field count. The keyword in fields[0] is not
    // compared here.
    int count = SplitFields(line ? line : "", fields, FIELD_COUNT);
    if (count != FIELD_COUNT) {
        return Refuse(console, "give an index 0 to 2, a name and 11 numbers");
    }
    int32_t index = 0;
    if (!ParseInt(fields[1], &index) || index < 0 || index >= GANG_DEFINITION_SLOTS) {
        return Refuse(console, "the index must be 0 to 2");
    }
    if (std::strlen(fields[2]) >= GANG_DEFINITION_NAME_LENGTH) {
        return Refuse(console, "the gang name must be shorter than 32 characters");
    }
    int32_t values[GANG_DEFINITION_VALUES];
    for (int i = 0; i < GANG_DEFINITION_VALUES; ++i) {
        if (!ParseInt(fields[3 + i], &values[i])) return Refuse(console, "the 11 values must be whole numbers");
    }
    GangDefinitionValues& row = GangDefinitionRows[index];
    std::strcpy(row.name, fields[2]);
    std::memcpy(row.values, values, sizeof(values));
    WriteLog("CGangManager::[Defined gang '%s']", row.name);
    return 1;
}
