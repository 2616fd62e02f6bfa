// The crash log: the last log lines kept in a ring, written to a file when the
// process dies of a fatal signal. Nothing is uploaded or sent anywhere.
#pragma once

constexpr int CRASH_LOG_LINES = 100;
constexpr int CRASH_LOG_LINE_LENGTH = 256;
// Temporary files held at once (unpacks may nest: a model's textures) and the
// longest path kept for one.
constexpr int CRASH_TEMPORARY_FILES = 8;
constexpr int CRASH_TEMPORARY_PATH_LENGTH = 1024;

// Keeps a copy of the line (cut to fit) in the ring; the oldest line falls out.
void RecordCrashLogLine(const char* line);
// Opens the ring with "Entering main() function", takes the support address and
// host from BX_SUPPORT_ADDRESS and BX_SUPPORT_HOST (no built-in value), and
// installs the fatal-signal handler that writes the ring to `path`, under the
// line "Fatal signal N (NAME) at address 0x...". The handler it replaces (a
// sanitizer's in sanitizer builds) then runs, so its report is kept.
void SetupCrashReporter(const char* path);
// Adds "Leaving main() function" and removes the handler.
void CloseCrashReporter();
// Writes the ring, oldest line first, to the crash log file; safe in a signal handler.
bool WriteCrashLog();

// A temporary file that must not outlive the process: the fatal-signal handler
// removes every held file. Returns the slot, or -1 (logged) when the path is too
// long or every slot is taken.
int HoldCrashTemporaryFile(const char* path);
// The owner removed the file itself (or keeps it): the slot is free again.
void ReleaseCrashTemporaryFile(int slot);
// Removes every held file and frees the slots; safe in a signal handler.
void RemoveCrashTemporaryFiles();
