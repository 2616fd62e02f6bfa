/*
 * Keeps the latest log lines in static memory and writes them to a file when a fatal signal
 * arrives. Setup stores the path and support line, then puts one handler in place of the earlier
 * ones, which it saves; closing puts those back. On a signal the handler formats its line, removes
 * the held temporary files, writes the log, restores the earlier handlers and passes the signal
 * on. Log lines and paths sit in fixed buffers, so the handler needs no heap. Atomic slot states
 * decide which temporary paths it may use.
 */
#include "base/crash_log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// The handlers in place before ours (a sanitizer's in sanitizer builds), run
// after the crash log is written so their report is kept.
struct sigaction Previous[kFatalSignalCount];
// "Fatal signal N (NAME) at address 0x...", set by the handler.
char SignalLine[96];

char Ring[CRASH_LOG_LINES][CRASH_LOG_LINE_LENGTH];
// The slot the next line goes into. Once the ring is full, this is also the slot of the oldest
// line.
std::atomic<int> RingNext{0};
std::atomic<int> RingCount{0};
// Empty until setup stores a path; WriteCrashLog returns false while it is empty.
char CrashLogPath[1024];
char SupportLine[CRASH_LOG_LINE_LENGTH];
// True while Previous holds the handlers to put back. Without it a second setup would save our own
// handler as the previous one, and the handler would then call itself.
bool Installed = false;

// Temporary file slots: 0 free, 1 being filled, 2 held. The handler only reads
// slots marked held, so a path being copied is never half seen.
std::atomic<int> TemporaryState[CRASH_TEMPORARY_FILES];
char TemporaryPath[CRASH_TEMPORARY_FILES][CRASH_TEMPORARY_PATH_LENGTH];

// write may take fewer bytes than asked, so the loop goes on from the first unwritten byte. A zero
// or failed write ends it, as repeating it could loop without end.
void WriteText(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGBUS:
            return "SIGBUS";
        default:
            return "signal";
    }
}

// Appends text at `out` (async-signal-safe); returns the new end.
char* Append(char* out, const char* end, const char* text) {
    while (*text && out < end) *out++ = *text++;
    return out;
}

// Digits come out lowest first and are copied back in reverse: 255 in base 16 gives "ff". The do
// loop runs once even for 0, which gives "0".
char* AppendNumber(char* out, const char* end, uintptr_t value, unsigned base) {
    char digits[2 * sizeof(value) + 2];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0);
    while (count > 0 && out < end) *out++ = digits[--count];
    return out;
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context) {
    char* out = SignalLine;
    // One byte stays back for the terminator written after the last append.
    const char* end = SignalLine + sizeof(SignalLine) - 1;
    out = Append(out, end, "Fatal signal ");
    out = AppendNumber(out, end, uintptr_t(signalNumber), 10);
    out = Append(out, end, " (");
    out = Append(out, end, SignalName(signalNumber));
    out = Append(out, end, ") at address 0x");
    out = AppendNumber(out, end, uintptr_t(info ? info->si_addr : nullptr), 16);
    *out = '\0';
    RemoveCrashTemporaryFiles();
    WriteCrashLog();
    // Every handler before ours comes back, so a second signal (a sanitizer's
    // abort) goes straight to it; this one goes on to the one it replaced.
    int index = 0;
    for (int i = 0; i < kFatalSignalCount; ++i) {
        sigaction(kFatalSignals[i], &Previous[i], nullptr);
        if (kFatalSignals[i] == signalNumber) index = i;
    }
    // The handlers are already back, so a later CloseCrashReporter must not restore them again.
    Installed = false;
    const struct sigaction& previous = Previous[index];
    // SA_SIGINFO tells which of the two handler forms was stored, and so which arguments it takes.
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signalNumber, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signalNumber);
    }
    // Reached when the earlier handler returned or there was none to call. The default action goes
    // in first so that the raised signal ends the process. The signal is blocked while its own
    // handler runs, so it is delivered once this one returns.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void RecordCrashLogLine(const char* line) {
    int slot = RingNext.load() % CRASH_LOG_LINES;
    // The "%s" format keeps percent signs in a log line from being read as conversions.
    std::snprintf(Ring[slot], CRASH_LOG_LINE_LENGTH, "%s", line ? line : "");
    RingNext.store((slot + 1) % CRASH_LOG_LINES);
    if (RingCount.load() < CRASH_LOG_LINES) RingCount.fetch_add(1);
}

bool WriteCrashLog() {
    if (CrashLogPath[0] == '\0') return false;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no reader, O_NOFOLLOW refuses a
    // link as the last path part, and O_TRUNC drops the previous log.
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
    if (SignalLine[0]) {
        WriteText(fd, SignalLine);
        WriteText(fd, "\n");
    }
    int count = RingCount.load();
    // Steps back from the next slot by the number of lines held; adding the size first keeps the
    // value from going negative. With 3 lines and next 3 it gives 0; with a full ring and next 5
    // it gives 5.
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
    // A repeated call still renews the path and support line and records its line, but leaves the
    // handlers alone.
    if (Installed) return;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &action, &Previous[i]);
    Installed = true;
}

void CloseCrashReporter() {
    RecordCrashLogLine("Leaving main() function");
    if (!Installed) return;
    for (int i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &Previous[i], nullptr);
    Installed = false;
}

int HoldCrashTemporaryFile(const char* path) {
    size_t length = path ? std::strlen(path) : 0;
    // The terminator needs a byte too, so the longest path held is 1023 bytes.
    if (length == 0 || length >= size_t(CRASH_TEMPORARY_PATH_LENGTH)) {
        WriteLog("CCrashLog::[A temporary file path of %zu bytes is not held]", length);
        return -1;
    }
    for (int slot = 0; slot < CRASH_TEMPORARY_FILES; ++slot) {
        int expected = 0;
        // Moving 0 to 1 in one atomic step claims the slot, so two callers cannot fill the same
        // one.
        if (!TemporaryState[slot].compare_exchange_strong(expected, 1)) continue;
        std::memcpy(TemporaryPath[slot], path, length + 1);
        // Marked held only after the whole path and its terminator are in place.
        TemporaryState[slot].store(2);
        return slot;
    }
    WriteLog("CCrashLog::[Every temporary file slot is taken; '%s' is not held]", path);
    return -1;
}

void ReleaseCrashTemporaryFile(int slot) {
    // The range check lets a caller pass on the -1 of a failed hold without harm.
    if (slot >= 0 && slot < CRASH_TEMPORARY_FILES) TemporaryState[slot].store(0);
}

void RemoveCrashTemporaryFiles() {
    for (int slot = 0; slot < CRASH_TEMPORARY_FILES; ++slot) {
        int expected = 2;
        // Claiming 2 to 1 skips free and half-filled slots, and keeps a second pass from removing
        // the same path again.
        if (!TemporaryState[slot].compare_exchange_strong(expected, 1)) continue;
        unlink(TemporaryPath[slot]);
        TemporaryState[slot].store(0);
    }
}
