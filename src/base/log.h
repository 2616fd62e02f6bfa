// The game's log: every line goes to standard output and, once logging has started
// and while gv_use_logfile is at least 1, is appended to the run's log file stamped
// with the run time and the memory in use.
#pragma once

#include <cstddef>

#include "platform/os/clock.h"

constexpr int LOG_LINE_LENGTH = 1024;  // at most 1023 characters of text per line

void WriteLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logs "CGameEngine::[Error! ...]" and shows the text in a box titled "Error!".
void ReportError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// First step of start-up: sets the engine's logging flag, stores the working
// directory, names the run's log file and routes the platform layers' lines here.
void BeginLogging();

// The run's log file name under `startDir`, named after the UTC start time:
// <startDir>/Data/LogFiles/BrontaxOnline_Log_<month>-<day>-<year>_<hour>-<minute>.txt
void BuildLogPath(char* out, size_t size, const char* startDir, const os::CalendarTime& utc);
