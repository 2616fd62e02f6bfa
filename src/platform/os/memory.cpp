#include "platform/os/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace os {

namespace {

// Reads a small /proc file whole into `buffer` (zero-terminated); false on failure.
bool ReadProcFile(const char* path, char* buffer, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    size_t used = 0;
    while (used + 1 < size) {
        ssize_t got = read(fd, buffer + used, size - 1 - used);
        if (got <= 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    close(fd);
    buffer[used] = '\0';
    return used > 0;
}

// Finds "key:" at the start of a line and reads the number after it, in kB; false when absent.
bool FindKilobytes(const char* text, const char* key, uint64_t* bytes) {
    size_t keyLength = std::strlen(key);
    const char* line = text;
    while (line && *line) {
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
    FindKilobytes(text, "VmHWM", &out->peakWorkingSetBytes);
    FindKilobytes(text, "VmSize", &out->virtualBytes);
    return true;
}

bool ParseMemInfo(const char* text, SystemMemory* out) {
    *out = SystemMemory{};
    if (!FindKilobytes(text, "MemTotal", &out->totalBytes) || out->totalBytes == 0) {
        return false;
    }
    if (!FindKilobytes(text, "MemAvailable", &out->availableBytes)) {
        FindKilobytes(text, "MemFree", &out->availableBytes);
    }
    if (out->availableBytes > out->totalBytes) {
        out->availableBytes = out->totalBytes;
    }
    uint64_t used = out->totalBytes - out->availableBytes;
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
    unsigned long long pages = std::strtoull(resident, &end, 10);
    if (end == resident) {
        return false;
    }
    *workingSetBytes = static_cast<uint64_t>(pages) * pageSize;
    return true;
}

bool QueryWorkingSet(uint64_t* bytes) {
    char text[256];
    if (!ReadProcFile("/proc/self/statm", text, sizeof(text))) {
        *bytes = 0;
        return false;
    }
    long pageSize = sysconf(_SC_PAGESIZE);
    return ParseStatm(text, pageSize > 0 ? static_cast<uint64_t>(pageSize) : 4096u, bytes);
}

bool QueryProcessMemory(ProcessMemory* out) {
    char text[4096];
    if (!ReadProcFile("/proc/self/status", text, sizeof(text))) {
        *out = ProcessMemory{};
        return false;
    }
    return ParseProcessStatus(text, out);
}

bool QuerySystemMemory(SystemMemory* out) {
    char text[4096];
    if (!ReadProcFile("/proc/meminfo", text, sizeof(text))) {
        *out = SystemMemory{};
        return false;
    }
    return ParseMemInfo(text, out);
}

}  // namespace os
