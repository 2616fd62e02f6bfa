// The crash log: the last log lines kept in a ring, written to a file when the
// process dies of a fatal signal. Nothing is uploaded or sent anywhere.
#pragma once

constexpr int CRASH_LOG_LINES = 100;
constexpr int CRASH_LOG_LINE_LENGTH = 256;

// Keeps a copy of the line (cut to fit) in the ring; the oldest line falls out.
void RecordCrashLogLine(const char* line);
// Opens the ring with "Entering main() function", takes the support address and
// host from BX_SUPPORT_ADDRESS and BX_SUPPORT_HOST (no built-in value), and
// installs the fatal-signal handler that writes the ring to `path`.
void SetupCrashReporter(const char* path);
// Adds "Leaving main() function" and removes the handler.
void CloseCrashReporter();
// Writes the ring, oldest line first, to the crash log file; safe in a signal handler.
bool WriteCrashLog();
