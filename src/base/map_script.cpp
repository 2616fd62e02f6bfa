/*
 * Reads a map script line by line into the global MapSettings. MapScript echoes each accepted line
 * to the console and hands it to ApplyLine, which picks the field by keyword and lets ReadInteger
 * or ReadReal store the value. A value that does not parse leaves its field alone and reading goes
 * on, so settings carry over from one script to the next.
 */
#include "base/map_script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/engine_core.h"
#include "base/log.h"
#include "base/text_lines.h"

MapScriptSettings MapSettings = {};

namespace {

constexpr int MAP_SCRIPT_LINE_LENGTH = 256;

// strtol skips leading white space and stops at the first character that is no digit: " 12abc"
// gives 12, while " abc" and 3000000000 give false.
bool ReadInteger(const char* text, int32_t* out) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

bool ReadReal(const char* text, float* out) {
    char* end = nullptr;
    float value = std::strtof(text, &end);
    if (end == text) {
        return false;
    }
    // strtof also accepts "inf" and "nan", and returns infinity on overflow.
    if (!std::isfinite(value)) {
        // text starts at the white space that ended the keyword; + 1 leaves that character out of
        // the message.
        WriteLog("CGameEngine::[Map script: '%s' is not a finite number; the setting is kept]", text + 1);
        return false;
    }
    *out = value;
    return true;
}

// A keyword line sets its setting only when its value parses.
void ApplyLine(const char* line) {
    const char* end = line;
    while (*end && !std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    // The match is whole-word and case-sensitive; an unknown or empty keyword changes nothing.
    std::string_view keyword(line, static_cast<size_t>(end - line));
    if (keyword == "Index") {
        ReadInteger(end, &MapSettings.index);
    } else if (keyword == "Theme") {
        ReadInteger(end, &MapSettings.theme);
    } else if (keyword == "GrassDensity") {
        ReadInteger(end, &MapSettings.grassDensity);
    } else if (keyword == "FoliageDensity") {
        ReadInteger(end, &MapSettings.foliageDensity);
    } else if (keyword == "FoliageType") {
        ReadInteger(end, &MapSettings.foliageType);
    } else if (keyword == "TerrainTextureModifier") {
        ReadReal(end, &MapSettings.terrainTextureModifier);
    }
}

}  // namespace

int MapScript(const char* path) {
    CConsole* console = &g_engineCore.m_console;
    if (!path) {
        path = "";
    }
    ConsolePrint(console, "LOADING MAP SCRIPT '%s'", path);
    ConsolePrint(console, "--------------------------------------------");
    FILE* file = OpenTextFile(path);
    if (!file) {
        ConsolePrint(console, "*ERROR FAILED TO LOAD MAP SCRIPT '%s'...\n", path);
        std::printf("\n*****ERROR FAILED TO LOAD MAP SCRIPT '%s'!*****\n\n", path);
        return 0;
    }
    char line[MAP_SCRIPT_LINE_LENGTH];
    uint32_t flags = 0;
    for (int number = 0; ReadTextLine(file, line, sizeof(line), &flags); ++number) {
        if (flags & TEXT_LINE_NUL) {
            ConsolePrint(console, "Refused line %d of map script '%s': it holds a zero byte", number, path);
            continue;
        }
        ConsolePrint(console, "         MapScript - %d:'%s'", number, line);
        // A line starting with '/' is echoed above but sets nothing.
        if (line[0] != '/') {
            ApplyLine(line);
        }
    }
    std::fclose(file);
    return 1;
}
