// Line-by-line reading of the game's text files (Config.cfg, exec files, map scripts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens a game text file read-only; the game writes paths with backslashes.
FILE* OpenTextFile(const char* path);

// What ReadTextLine found wrong with a line (bits of its `flags` result).
constexpr uint32_t TEXT_LINE_CUT = 1;  // longer than the buffer: the rest of it was skipped
constexpr uint32_t TEXT_LINE_NUL = 2;  // held a zero byte: the text stops there, the line is not usable

// Reads the next line into `buffer` (at most size - 1 characters) without its line end.
// A line ends at "\n", "\r\n" or a lone "\r". A zero byte ends no line: the text in the
// buffer stops at it, the rest of the line is skipped and TEXT_LINE_NUL is set, so the
// following line is read whole. Returns false at the end of the file.
bool ReadTextLine(FILE* file, char* buffer, size_t size, uint32_t* flags);
