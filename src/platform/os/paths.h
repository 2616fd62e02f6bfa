// The one resolver every game path goes through. The game names its files the
// way it was written for: backslashes between folders and letters in any case.
// Here a path's backslashes become slashes and each component is matched
// against the names on disk without regard to the case of ASCII letters.
// Package keys are not paths and keep their backslash form; they never come
// through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace os {

// The text with the letters A to Z turned to lower case, nothing else changed:
// how game paths and package keys are compared.
std::string FoldAsciiCase(const char* text);

// The path on disk for a game path. Components that exist are taken with the
// spelling they have on disk; from the first missing component on the rest is
// kept as written (with slashes), so a new file can be created there.
std::string ResolvePath(const char* gamePath);

// True for a path that stays inside the game folder: relative, and without a
// ".." component. Every path that content names (a model's texture, a bank's
// wave) must be one.
bool IsInsideGameFolder(const char* gamePath);

// True when the path names a regular file (a folder does not "exist").
bool FileExists(const char* gamePath);
bool DirectoryExists(const char* gamePath);
// True when the path names a regular file this process may read, found without
// opening it (the loaders ask before every load).
bool ReadableFileExists(const char* gamePath);

// The length in bytes of a regular file, or -1 when it is not one.
int64_t FileLength(const char* gamePath);

// fopen through the resolver, of regular files only: a named pipe or device is
// refused at once, never waited on. Writing modes ("w", "a", with "+" and "b")
// never follow a link at the name.
FILE* OpenFile(const char* gamePath, const char* mode);

bool RemoveFile(const char* gamePath);
// Writes `size` bytes as the whole file: into a fresh temporary file made
// exclusively in the file's folder first, renamed over the file only once every
// byte was written, so a failed write never leaves a half-written file in place
// of a good one, and a link at the file's name is replaced, never written
// through. False (nothing changed) on failure.
bool WriteWholeFile(const char* gamePath, const void* bytes, size_t size);
// Replaces `to` with `from` in one step (both on the same file system).
bool RenameFile(const char* fromGamePath, const char* toGamePath);

struct DirectoryEntry {
    std::string name;
    bool isDirectory;
};

// The entries of a folder whose names match a search pattern such as
// "data\textures\gui\*.*": the last component is the pattern ('*' any run of
// characters, '?' one character, letters in any case; "*.*" matches every
// name, dotted or not). "." and ".." are left out. Entries come sorted by
// name, so a listing is the same on every machine. Returns false when the
// folder cannot be read.
bool ListDirectory(const char* gamePattern, std::vector<DirectoryEntry>& entries);

// Creates a private temporary file (mode 0600, a fresh unique name ending in
// `suffix`) and opens it for binary writing and reading. It is made in the
// game folder `folderGamePath`, or in the system's temporary folder ($TMPDIR,
// else /tmp) when that is null. The name on disk goes to `path`. Returns null
// when no file could be made; an existing file is never reused.
FILE* CreateTemporaryFile(const char* folderGamePath, const char* suffix, std::string& path);

// Gives a file made by CreateTemporaryFile (readable by its owner only) the
// mode of an ordinary new file, 0666 less the process's umask, for a temporary
// file that is renamed into place as a lasting file.
bool GiveOrdinaryFileMode(FILE* file);

}  // namespace os
