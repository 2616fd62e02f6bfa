#include "base/log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/console_variables.h"
#include "base/crash_log.h"
#include "base/engine_core.h"
#include "base/memory_sample.h"
#include "platform/os/log_sink.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"

namespace {

void FormatLine(char* line, const char* fmt, va_list args) {
    int written = vsnprintf(line, LOG_LINE_LENGTH, fmt, args);
    if (written < 0) {
        line[0] = '\0';
    }
}

// The platform layers' own threads (network service, audio callbacks) log too.
std::mutex LogLock;

void WriteLine(const char* line) {
    std::lock_guard<std::mutex> hold(LogLock);
    std::printf("%s\n", line);
    std::fflush(stdout);
    RecordCrashLogLine(line);
    if (g_engineCore.m_logging != 1 || ConsoleVariables[GV_USE_LOGFILE].value < 1.0f) {
        return;
    }
    FILE* file = os::OpenFile(g_engineCore.m_logPath, "a+");
    if (!file) {
        return;
    }
    SampleWorkingSet(&g_engineCore);
    double seconds = g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() / 1000.0 : 0.0;
    double gigabytes = static_cast<double>(g_engineCore.m_ramUsed) * BYTES_TO_GIGABYTES;
    std::fprintf(file, "[%0.3f Seconds] [%0.4f GBytes RAM Used] | %s\n", seconds, gigabytes, line);
    std::fclose(file);
}

void PlatformLogLine(const char* line) { WriteLog("%s", line); }

}  // namespace

void WriteLog(const char* fmt, ...) {
    char line[LOG_LINE_LENGTH];
    va_list args;
    va_start(args, fmt);
    FormatLine(line, fmt, args);
    va_end(args);
    WriteLine(line);
}

void ReportError(const char* fmt, ...) {
    char message[LOG_LINE_LENGTH];
    va_list args;
    va_start(args, fmt);
    FormatLine(message, fmt, args);
    va_end(args);
    WriteLog("CGameEngine::[Error! %s]", message);
    os::ShowMessageBox("Error!", message, os::MessageBoxIcon::Stop);
}

void BuildLogPath(char* out, size_t size, const char* startDir, const os::CalendarTime& utc) {
    // The game names the folder "Data\LogFiles"; the resolver finds it in whatever case it has on disk.
    char gamePath[sizeof(g_engineCore.m_logPath)];
    std::snprintf(gamePath, sizeof(gamePath), "%s\\Data\\LogFiles\\BrontaxOnline_Log_%d-%d-%d_%d-%d.txt",
                  startDir && startDir[0] ? startDir : ".", utc.month, utc.day, utc.year, utc.hour, utc.minute);
    std::snprintf(out, size, "%s", os::ResolvePath(gamePath).c_str());
}

void BeginLogging() {
    g_engineCore.m_logging = 1;
    if (!getcwd(g_engineCore.m_startDir, sizeof(g_engineCore.m_startDir) - 1)) {
        std::snprintf(g_engineCore.m_startDir, sizeof(g_engineCore.m_startDir), ".");
    }
    os::CalendarTime utc = os::UtcNow();
    SampleMemory(&g_engineCore);
    BuildLogPath(g_engineCore.m_logPath, sizeof(g_engineCore.m_logPath), g_engineCore.m_startDir, utc);
    os::SetLogSink(PlatformLogLine);
}
