#include "base/crash_log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

char Ring[CRASH_LOG_LINES][CRASH_LOG_LINE_LENGTH];
std::atomic<int> RingNext{0};
std::atomic<int> RingCount{0};
char CrashLogPath[1024];
char SupportLine[CRASH_LOG_LINE_LENGTH];
bool Installed = false;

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
    int fd = open(CrashLogPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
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
