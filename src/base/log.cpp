#include "base/log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The run's log file, held open between lines (opening, resolving and closing it
// for every line cost far more than the line). Each line goes to the system with
// one write() before WriteLog returns, so the file is complete if the program dies.
struct LogFile {
    int fd = -1;
    char path[sizeof(g_engineCore.m_logPath)] = {};
};
LogFile OpenLog;

void CloseLogFile() {
    if (OpenLog.fd >= 0) close(OpenLog.fd);
    OpenLog.fd = -1;
    OpenLog.path[0] = '\0';
}

// The descriptor for m_logPath: reopened when the path changed or the file was
// removed; -1 when it cannot be opened (tried again on the next line).
int LogFileFor(const char* path) {
    if (OpenLog.fd >= 0) {
        struct stat info {};
        if (std::strcmp(OpenLog.path, path) == 0 && fstat(OpenLog.fd, &info) == 0 && info.st_nlink > 0) {
            return OpenLog.fd;
        }
        CloseLogFile();
    }
    FILE* file = os::OpenFile(path, "a+");
    if (!file) return -1;
    OpenLog.fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    if (OpenLog.fd >= 0) std::snprintf(OpenLog.path, sizeof(OpenLog.path), "%s", path);
    return OpenLog.fd;
}

void WriteWhole(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteLine(const char* line) {
    std::lock_guard<std::mutex> hold(LogLock);
    // Standard output keeps its own buffering (a line at a time on a terminal); the
    // file and the crash log are what must hold every line.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    RecordCrashLogLine(line);
    if (g_engineCore.m_logging != 1 || ConsoleVariables[GV_USE_LOGFILE].value < 1.0f) {
        CloseLogFile();
        return;
    }
    int fd = LogFileFor(g_engineCore.m_logPath);
    if (fd < 0) {
        return;
    }
    SampleWorkingSet(&g_engineCore);
    double seconds = GetEngineTime(&g_engineCore) / 1000.0;
    double gigabytes = static_cast<double>(g_engineCore.m_ramUsed) * BYTES_TO_GIGABYTES;
    char stamped[LOG_LINE_LENGTH + 64];
    int length = std::snprintf(stamped, sizeof(stamped), "[%0.3f Seconds] [%0.4f GBytes RAM Used] | %s\n", seconds,
                               gigabytes, line);
    if (length > 0) WriteWhole(fd, stamped, std::min(static_cast<size_t>(length), sizeof(stamped) - 1));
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
