#include "base/log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/console_variables.h"
#include "base/crash_log.h"
#include "base/engine_core.h"
#include "base/memory_sample.h"
#include "platform/os/clock.h"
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
// Whether the file was removed meanwhile is asked at most every
// LOG_FILE_CHECK_MS (a stat call cost as much as a third of the line).
struct LogFile {
    int fd = -1;
    char path[sizeof(g_engineCore.m_logPath)] = {};
    double checkedAt = 0;  // os::MonotonicMs() of the last look at the file
    uint64_t size = 0;     // bytes in the file
};
LogFile OpenLog;

// The last line logged and how often it came again since; a run of one line is
// logged once and then counted.
struct RepeatedLine {
    char text[LOG_LINE_LENGTH] = {};
    int64_t count = 0;
};
RepeatedLine LastLine;

void CloseLogFile() {
    if (OpenLog.fd >= 0) close(OpenLog.fd);
    OpenLog.fd = -1;
    OpenLog.path[0] = '\0';
}

// The descriptor for m_logPath: reopened when the path changed or the file was
// removed; -1 when it cannot be opened (tried again on the next line).
int LogFileFor(const char* path) {
    if (OpenLog.fd >= 0) {
        if (std::strcmp(OpenLog.path, path) == 0) {
            double now = os::MonotonicMs();
            if (now >= OpenLog.checkedAt && now - OpenLog.checkedAt < LOG_FILE_CHECK_MS) return OpenLog.fd;
            struct stat info {};
            if (fstat(OpenLog.fd, &info) == 0 && info.st_nlink > 0) {
                OpenLog.checkedAt = now;
                return OpenLog.fd;
            }
        }
        CloseLogFile();
    }
    FILE* file = os::OpenFile(path, "a+");
    if (!file) return -1;
    OpenLog.fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    if (OpenLog.fd >= 0) {
        std::snprintf(OpenLog.path, sizeof(OpenLog.path), "%s", path);
        OpenLog.checkedAt = os::MonotonicMs();
        struct stat info {};
        OpenLog.size = fstat(OpenLog.fd, &info) == 0 ? uint64_t(info.st_size) : 0;
        LastLine = RepeatedLine{};  // a new file starts without a line to repeat
    }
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

// Appends one stamped line to the log file, up to its size limit.
void AppendToFile(int fd, const char* line) {
    char stamped[LOG_STAMP_LENGTH + LOG_LINE_LENGTH + 1];
    int length = FormatLogStamp(stamped, GetEngineTime(&g_engineCore) / 1000.0, g_engineCore.m_ramUsed);
    size_t text = strnlen(line, LOG_LINE_LENGTH - 1);
    std::memcpy(stamped + length, line, text);
    stamped[length + text] = '\n';
    const size_t total = length + text + 1;
    if (OpenLog.size >= LOG_FILE_LIMIT) return;
    if (OpenLog.size + total + LOG_STAMP_LENGTH + 128 > LOG_FILE_LIMIT) {
        // The last line the file takes says why it ends.
        length = FormatLogStamp(stamped, GetEngineTime(&g_engineCore) / 1000.0, g_engineCore.m_ramUsed);
        length += std::snprintf(stamped + length, sizeof(stamped) - size_t(length),
                                "CGameEngine::[The log file reached its limit of %llu MB; further lines go to standard "
                                "output only]\n",
                                (unsigned long long)(LOG_FILE_LIMIT >> 20));
        WriteWhole(fd, stamped, size_t(length));
        OpenLog.size = LOG_FILE_LIMIT;
        return;
    }
    WriteWhole(fd, stamped, total);
    OpenLog.size += total;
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
    // A line that repeats the one before is counted; the count is written
    // before the next different line.
    if (std::strncmp(line, LastLine.text, sizeof(LastLine.text)) == 0) {
        ++LastLine.count;
        return;
    }
    if (LastLine.count > 0) {
        char note[96];
        std::snprintf(note, sizeof(note), "(the line above came %lld more times)", (long long)LastLine.count);
        AppendToFile(fd, note);
    }
    LastLine.count = 0;
    std::snprintf(LastLine.text, sizeof(LastLine.text), "%s", line);
    AppendToFile(fd, line);
}

void PlatformLogLine(const char* line) { WriteLog("%s", line); }

char* PutText(char* out, const char* text, size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

// `units` of 10^-places as "<whole>.<places digits>".
char* PutFixed(char* out, uint64_t units, int places) {
    uint64_t scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    char digits[24];
    int count = 0;
    uint64_t whole = units / scale;
    do {
        digits[count++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (count > 0) *out++ = digits[--count];
    *out++ = '.';
    uint64_t fraction = units % scale;
    for (int i = places - 1; i >= 0; --i) {
        out[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return out + places;
}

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

int FormatLogStamp(char* out, double seconds, uint64_t workingSetBytes) {
    // printf's floating-point formatting was a third of a line's cost. The same
    // rounding from integers: seconds × 1000 is exact in long double (a 53-bit
    // mantissa times 10 bits), and rintl rounds it as printf does (to nearest,
    // ties to even); bytes × 10^4 / 2^30 is rounded the same way by hand.
    constexpr uint64_t kMaxBytes = uint64_t(1) << 50;
    if (!(seconds >= 0.0 && seconds < 1e15) || std::signbit(seconds) || workingSetBytes >= kMaxBytes) {
        int length = std::snprintf(out, LOG_STAMP_LENGTH, "[%0.3f Seconds] [%0.4f GBytes RAM Used] | ", seconds,
                                   static_cast<double>(workingSetBytes) * BYTES_TO_GIGABYTES);
        return std::max(0, std::min(length, LOG_STAMP_LENGTH - 1));
    }
    const uint64_t milliseconds = static_cast<uint64_t>(rintl(static_cast<long double>(seconds) * 1000.0L));
    const uint64_t scaled = workingSetBytes * 10000;
    uint64_t tenThousandths = scaled >> 30;
    const uint64_t rest = scaled & ((uint64_t(1) << 30) - 1), half = uint64_t(1) << 29;
    if (rest > half || (rest == half && (tenThousandths & 1))) ++tenThousandths;
    char* end = PutText(out, "[", 1);
    end = PutFixed(end, milliseconds, 3);
    end = PutText(end, " Seconds] [", 11);
    end = PutFixed(end, tenThousandths, 4);
    end = PutText(end, " GBytes RAM Used] | ", 20);
    return int(end - out);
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
