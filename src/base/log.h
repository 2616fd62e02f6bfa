// The game's log: every line goes to standard output and, once logging has started
// and while gv_use_logfile is at least 1, is appended to the run's log file stamped
// with the run time and the memory in use. In the file a line that repeats the
// one before is counted, not written: the next different line is preceded by
// "(the line above came N more times)"; the file stops at LOG_FILE_LIMIT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/clock.h"

constexpr int LOG_LINE_LENGTH = 1024;  // at most 1023 characters of text per line
// The run's log file grows to at most this many bytes; its last line then says
// so and further lines go to standard output only.
constexpr uint64_t LOG_FILE_LIMIT = uint64_t(32) << 20;
// The log file is held open; a file removed while the game runs is made again
// on the first line written at least this long after the last look at it.
constexpr double LOG_FILE_CHECK_MS = 50.0;

void WriteLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logs "CGameEngine::[Error! ...]" and shows the text in a box titled "Error!".
void ReportError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// First step of start-up: sets the engine's logging flag, stores the working
// directory, names the run's log file and routes the platform layers' lines here.
void BeginLogging();

// The run's log file name under `startDir`, named after the UTC start time:
// <startDir>/Data/LogFiles/BrontaxOnline_Log_<month>-<day>-<year>_<hour>-<minute>.txt
void BuildLogPath(char* out, size_t size, const char* startDir, const os::CalendarTime& utc);

// The stamp in front of each file line, exactly as
// "[%0.3f Seconds] [%0.4f GBytes RAM Used] | " prints the seconds and
// `workingSetBytes` / 2^30; returns its length. `out` holds at least
// LOG_STAMP_LENGTH bytes; the text is not terminated.
constexpr int LOG_STAMP_LENGTH = 96;
int FormatLogStamp(char* out, double seconds, uint64_t workingSetBytes);
