/*
 * Turns text from three /proc files into byte counts. Each query reads its file whole into a stack
 * buffer and passes the text to a parser that touches no files, so the parsers work on any string.
 * The shared state is the table of open descriptors, filled without a lock and kept for the life
 * of the process. A failed read or parse returns false with the output zeroed.
 */
#include "platform/os/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace os {

namespace {

// The /proc files the samples read, opened on first use and kept open: a sample
// is taken on every log line, so each one re-reads the file from its start
// instead of opening it again.
enum ProcFile { PROC_STATM, PROC_STATUS, PROC_MEMINFO, PROC_FILE_COUNT };
constexpr const char* kProcPaths[PROC_FILE_COUNT] = {"/proc/self/statm", "/proc/self/status", "/proc/meminfo"};

int ProcFileDescriptor(ProcFile file) {
    static std::atomic<int> descriptors[PROC_FILE_COUNT] = {-1, -1, -1};
    int fd = descriptors[file].load(std::memory_order_acquire);
    if (fd >= 0) {
        return fd;
    }
    fd = open(kProcPaths[file], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Threads may race to open the same file. The exchange stores this descriptor only if the slot
    // still holds -1; otherwise it loads the winner's descriptor into `expected`, which is
    // returned after the spare one is closed.
    int expected = -1;
    if (!descriptors[file].compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) {
        close(fd);  // another thread opened it first
        return expected;
    }
    return fd;
}

// Reads a small /proc file whole into `buffer` (zero-terminated); false on failure.
bool ReadProcFile(ProcFile file, char* buffer, size_t size) {
    int fd = ProcFileDescriptor(file);
    if (fd < 0) {
        return false;
    }
    size_t used = 0;
    while (used + 1 < size) {
        // pread() takes its own offset and leaves the descriptor's file position alone, so threads
        // can share one descriptor. One byte stays free for the terminator, and text that doesn't
        // fit is cut.
        ssize_t got = pread(fd, buffer + used, size - 1 - used, static_cast<off_t>(used));
        if (got <= 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    buffer[used] = '\0';
    return used > 0;
}

// Finds "key:" at the start of a line and reads the number after it, in kB; false when absent.
bool FindKilobytes(const char* text, const char* key, uint64_t* bytes) {
    size_t keyLength = std::strlen(key);
    const char* line = text;
    while (line && *line) {
        // The colon test stops a key from matching a longer name that begins the same way. For
        // "VmSize:   2048 kB", strtoull skips the blanks, reads 2048, and the result is 2048 *
        // 1024 = 2097152 bytes.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            char* end = nullptr;
            unsigned long long kb = std::strtoull(line + keyLength + 1, &end, 10);
            if (end == line + keyLength + 1) {
                return false;
            }
            *bytes = static_cast<uint64_t>(kb) * 1024u;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line) {
            ++line;
        }
    }
    return false;
}

}  // namespace

bool ParseProcessStatus(const char* text, ProcessMemory* out) {
    *out = ProcessMemory{};
    if (!FindKilobytes(text, "VmRSS", &out->workingSetBytes)) {
        return false;
    }
    // These two results are optional: a missing line leaves its field at the zero set above.
    FindKilobytes(text, "VmHWM", &out->peakWorkingSetBytes);
    FindKilobytes(text, "VmSize", &out->virtualBytes);
    return true;
}

bool ParseMemInfo(const char* text, SystemMemory* out) {
    *out = SystemMemory{};
    if (!FindKilobytes(text, "MemTotal", &out->totalBytes) || out->totalBytes == 0) {
        return false;
    }
    // Kernels that don't report MemAvailable fall back to MemFree, which leaves out reclaimable
    // cache and so gives a higher load.
    if (!FindKilobytes(text, "MemAvailable", &out->availableBytes)) {
        FindKilobytes(text, "MemFree", &out->availableBytes);
    }
    // Keeps the unsigned subtraction below from wrapping.
    if (out->availableBytes > out->totalBytes) {
        out->availableBytes = out->totalBytes;
    }
    uint64_t used = out->totalBytes - out->availableBytes;
    // Rounds down: 16000 total with 4000 available gives 12000 * 100 / 16000 = 75. The zero total
    // was rejected above, so the division is defined.
    out->loadPercent = static_cast<int>(used * 100u / out->totalBytes);
    return true;
}

bool ParseStatm(const char* text, uint64_t pageSize, uint64_t* workingSetBytes) {
    *workingSetBytes = 0;
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // total program size
    if (end == text) {
        return false;
    }
    const char* resident = end;
    // The second number counts resident pages: "5000 1200 300" with 4096-byte pages gives 1200 *
    // 4096 = 4915200 bytes.
    unsigned long long pages = std::strtoull(resident, &end, 10);
    if (end == resident) {
        return false;
    }
    *workingSetBytes = static_cast<uint64_t>(pages) * pageSize;
    return true;
}

bool QueryWorkingSet(uint64_t* bytes) {
    char text[256];
    if (!ReadProcFile(PROC_STATM, text, sizeof(text))) {
        *bytes = 0;
        return false;
    }
    long pageSize = sysconf(_SC_PAGESIZE);
    return ParseStatm(text, pageSize > 0 ? static_cast<uint64_t>(pageSize) : 4096u, bytes);
}

bool QueryProcessMemory(ProcessMemory* out) {
    char text[4096];
    if (!ReadProcFile(PROC_STATUS, text, sizeof(text))) {
        *out = ProcessMemory{};
        return false;
    }
    return ParseProcessStatus(text, out);
}

bool QuerySystemMemory(SystemMemory* out) {
    char text[4096];
    if (!ReadProcFile(PROC_MEMINFO, text, sizeof(text))) {
        *out = SystemMemory{};
        return false;
    }
    return ParseMemInfo(text, out);
}

}  // namespace os
