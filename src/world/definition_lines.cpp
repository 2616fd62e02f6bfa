/*
 * Checks the word lengths of a definition line and reports a refused line to both log and console.
 */
#include "world/definition_lines.h"

#include <cctype>
#include <cstring>

#include "base/console.h"
#include "base/log.h"

bool DefinitionWordsShorterThan(const char* line, size_t limit) {
    for (const char* p = line; *p;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        // These six characters are what isspace skips in the C locale; a mismatch could give
        // length 0 and stall the loop.
        const size_t length = std::strcspn(p, " \t\r\n\f\v");
        if (length >= limit) return false;
        p += length;
    }
    return true;
}

int RefuseDefinition(CConsole* console, const char* keyword, const char* why) {
    WriteLog("Refused '%s': %s", keyword, why);
    ConsolePrint(console, "Refused '%s': %s", keyword, why);
    return 0;
}
