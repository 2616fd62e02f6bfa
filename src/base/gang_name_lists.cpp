/*
 * Parses one console line of names into a list of a gang definition. It works in two passes: the
 * first reads the gang number, cuts the rest at dots and notes pointers into the line, and the
 * second copies the names. Refusals happen in the first pass only, so a refused line leaves the
 * lists untouched.
 */
#include "base/gang_name_lists.h"

#include <cstdlib>
#include <cstring>

GangDefinitionNames GangDefinitions[GANG_DEFINITION_COUNT] = {};

namespace {

GangNameList& ListOf(GangDefinitionNames& definition, GangNameKind kind) {
    switch (kind) {
        case GANG_LAST_NAMES:
            return definition.lastNames;
        case GANG_NICKNAMES:
            return definition.nicknames;
        default:
            return definition.firstNames;
    }
}

// The end of the word that starts at `word` (the next blank or the end of the text).
const char* WordEnd(const char* word) {
    while (*word && *word != ' ') {
        ++word;
    }
    return word;
}

}  // namespace

int DefineGangNames(CConsole* console, GangNameKind kind, const char* line) {
    // Command name, then the gang number word.
    const char* cursor = WordEnd(line);
    while (*cursor == ' ') {
        ++cursor;
    }
    const char* numberEnd = cursor;
    while (*numberEnd && *numberEnd != ' ' && *numberEnd != '.') {
        ++numberEnd;
    }
    char number[16] = {};
    size_t numberLength = static_cast<size_t>(numberEnd - cursor);
    char* parsedEnd = nullptr;
    long gang = -1;
    if (numberLength > 0 && numberLength < sizeof(number)) {
        std::memcpy(number, cursor, numberLength);
        gang = std::strtol(number, &parsedEnd, 10);
        // The whole word must be a number: "2x" stops at the x and is refused.
        if (*parsedEnd != '\0') {
            gang = -1;
        }
    }
    if (gang < 0 || gang >= GANG_DEFINITION_COUNT) {
        ConsolePrint(console, "Refused '%.63s': gang number must be 0 to %d", line, GANG_DEFINITION_COUNT - 1);
        return 0;
    }

    // After the gang number (word 0) the line is cut at '.'; empty pieces are no words.
    const char* words[GANG_NAME_SLOTS] = {};
    size_t lengths[GANG_NAME_SLOTS] = {};
    // Steps over the blank or dot after the number, but never past the end of the text.
    const char* word = *numberEnd ? numberEnd + 1 : numberEnd;
    int k = 0;
    while (*word) {
        const char* dot = std::strchr(word, '.');
        size_t length = dot ? static_cast<size_t>(dot - word) : std::strlen(word);
        if (length > 0) {
            // Skipped words are counted too, so later names keep their position: "Tony. Vito.Sal"
            // fills slots 1 and 3, as the second word starts with a blank.
            ++k;
            bool skipped = (length == 3 && std::strncmp(word, "end", 3) == 0) || word[0] == ' ';
            if (k < GANG_NAME_SLOTS && !skipped) {
                // 31 characters at most, which leaves room for the terminator. Words beyond slot
                // 63 are passed over before this test.
                if (length >= GANG_NAME_LENGTH) {
                    ConsolePrint(console, "Refused name list line: name %d is longer than %d characters", k,
                                 GANG_NAME_LENGTH - 1);
                    return 0;
                }
                words[k] = word;
                lengths[k] = length;
            }
        }
        if (!dot) {
            break;
        }
        word = dot + 1;
    }

    GangNameList& list = ListOf(GangDefinitions[gang], kind);
    for (int k = 1; k < GANG_NAME_SLOTS; ++k) {
        if (!words[k]) {
            continue;
        }
        std::memset(list.names[k], 0, GANG_NAME_LENGTH);
        std::memcpy(list.names[k], words[k], lengths[k]);
        // Ends as the highest slot written, not the number of names copied. "Tony.Vito.Sal.end."
        // gives 3. Slots this line does not name keep their earlier text.
        list.count = k;
    }
    return 1;
}
