// What the world's definition lines ("define_vehicle", "define_item") share:
// the check that no word outgrows its field, and the refusal a line gets.
#pragma once

#include <cstddef>

class CConsole;

// True when every blank-separated word of the line is shorter than `limit`.
bool DefinitionWordsShorterThan(const char* line, size_t limit);
// Logs and prints "Refused '<keyword>': <why>"; returns 0.
int RefuseDefinition(CConsole* console, const char* keyword, const char* why);
