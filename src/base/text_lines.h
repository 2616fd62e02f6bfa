// Line-by-line reading of the game's text files (Config.cfg, exec files, map scripts).
#pragma once

#include <cstddef>
#include <cstdio>

// Opens a game text file read-only; the game writes paths with backslashes.
FILE* OpenTextFile(const char* path);

// Reads the next line into `buffer` (at most size - 1 characters) without its line end
// ("\n", "\r\n" or a lone "\r" before it). A longer line is cut: the rest of it is
// skipped and *cut is set. Returns false at the end of the file.
bool ReadTextLine(FILE* file, char* buffer, size_t size, bool* cut);
