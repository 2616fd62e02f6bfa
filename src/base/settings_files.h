// "Settings.set" (the options window's 25 float slots, 100 bytes, little-endian) and
// "PlayerName.set" (16 bytes: the name, at most 15 characters, zero-padded).
#pragma once

#include <cstdio>

constexpr int SETTINGS_SLOT_COUNT = 25;
constexpr int PLAYER_NAME_LENGTH = 16;

extern float SettingsFile[SETTINGS_SLOT_COUNT];
extern char PlayerNameFile[PLAYER_NAME_LENGTH];

// Reads up to 25 slots from an open stream and closes it; a short stream fills only the
// whole slots it has and leaves the others as they were. Returns the slots read.
int ReadSettingsFile(FILE* stream);
// Opens `path` for binary reading and reads it; a missing file changes nothing.
int LoadSettingsFile(const char* path);
// Writes the 25 slots (100 bytes) to an open stream and closes it; 1 on success.
int WriteSettingsFile(FILE* stream);
// Writes the slots to `path` through a temporary file renamed over it, so a failed
// write never leaves a damaged file behind; 1 on success.
int SaveSettingsFile(const char* path);

// Reads up to 16 bytes from an open stream into PlayerNameFile (bytes the file does not
// have become 0), forces the last byte to 0 and closes the stream.
void ReadPlayerName(FILE* stream);
// Opens `path` for binary reading and reads it; a missing file changes nothing.
int LoadPlayerName(const char* path);
// Forces the last byte to 0, writes the 16 bytes and closes the stream; 1 on success.
int WritePlayerName(FILE* stream);
// Writes PlayerNameFile to `path` through a temporary file; 1 on success.
int SavePlayerName(const char* path);
// Stores a typed name: its first 15 characters, zero-padded.
void SetPlayerName(const char* name);
