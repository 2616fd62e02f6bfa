#include "base/crash_log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

char Ring[CRASH_LOG_LINES][CRASH_LOG_LINE_LENGTH];
std::atomic<int> RingNext{0};
std::atomic<int> RingCount{0};
char CrashLogPath[1024];
char SupportLine[CRASH_LOG_LINE_LENGTH];
bool Installed = false;

// Temporary file slots: 0 free, 1 being filled, 2 held. The handler only reads
// slots marked held, so a path being copied is never half seen.
std::atomic<int> TemporaryState[CRASH_TEMPORARY_FILES];
char TemporaryPath[CRASH_TEMPORARY_FILES][CRASH_TEMPORARY_PATH_LENGTH];

void WriteText(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void OnFatalSignal(int signalNumber) {
    RemoveCrashTemporaryFiles();
    WriteCrashLog();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void RecordCrashLogLine(const char* line) {
    int slot = RingNext.load() % CRASH_LOG_LINES;
    std::snprintf(Ring[slot], CRASH_LOG_LINE_LENGTH, "%s", line ? line : "");
    RingNext.store((slot + 1) % CRASH_LOG_LINES);
    if (RingCount.load() < CRASH_LOG_LINES) RingCount.fetch_add(1);
}

bool WriteCrashLog() {
    if (CrashLogPath[0] == '\0') return false;
    int fd = open(CrashLogPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Only ever a regular file of its own: never through a link, into a pipe or a device.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    if (SupportLine[0]) {
        WriteText(fd, SupportLine);
        WriteText(fd, "\n");
    }
    int count = RingCount.load();
    int first = (RingNext.load() - count + CRASH_LOG_LINES) % CRASH_LOG_LINES;
    for (int i = 0; i < count; ++i) {
        WriteText(fd, Ring[(first + i) % CRASH_LOG_LINES]);
        WriteText(fd, "\n");
    }
    close(fd);
    return true;
}

void SetupCrashReporter(const char* path) {
    std::snprintf(CrashLogPath, sizeof(CrashLogPath), "%s", path ? path : "");
    const char* address = std::getenv("BX_SUPPORT_ADDRESS");
    const char* host = std::getenv("BX_SUPPORT_HOST");
    SupportLine[0] = '\0';
    if ((address && address[0]) || (host && host[0])) {
        std::snprintf(SupportLine, sizeof(SupportLine), "Support: %s %s:9999", address ? address : "",
                      host ? host : "");
    }
    RecordCrashLogLine("Entering main() function");
    for (int signalNumber : kFatalSignals) signal(signalNumber, OnFatalSignal);
    Installed = true;
}

void CloseCrashReporter() {
    RecordCrashLogLine("Leaving main() function");
    if (!Installed) return;
    for (int signalNumber : kFatalSignals) signal(signalNumber, SIG_DFL);
    Installed = false;
}

int HoldCrashTemporaryFile(const char* path) {
    size_t length = path ? std::strlen(path) : 0;
    if (length == 0 || length >= size_t(CRASH_TEMPORARY_PATH_LENGTH)) {
        WriteLog("CCrashLog::[A temporary file path of %zu bytes is not held]", length);
        return -1;
    }
    for (int slot = 0; slot < CRASH_TEMPORARY_FILES; ++slot) {
        int expected = 0;
        if (!TemporaryState[slot].compare_exchange_strong(expected, 1)) continue;
        std::memcpy(TemporaryPath[slot], path, length + 1);
        TemporaryState[slot].store(2);
        return slot;
    }
    WriteLog("CCrashLog::[Every temporary file slot is taken; '%s' is not held]", path);
    return -1;
}

void ReleaseCrashTemporaryFile(int slot) {
    if (slot >= 0 && slot < CRASH_TEMPORARY_FILES) TemporaryState[slot].store(0);
}

void RemoveCrashTemporaryFiles() {
    for (int slot = 0; slot < CRASH_TEMPORARY_FILES; ++slot) {
        int expected = 2;
        if (!TemporaryState[slot].compare_exchange_strong(expected, 1)) continue;
        unlink(TemporaryPath[slot]);
        TemporaryState[slot].store(0);
    }
}
