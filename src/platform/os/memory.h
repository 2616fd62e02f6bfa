// Memory figures of the process and the system, read from /proc.
#pragma once

#include <cstdint>

namespace os {

struct ProcessMemory {
    uint64_t workingSetBytes;      // resident set (VmRSS)
    uint64_t peakWorkingSetBytes;  // peak resident set (VmHWM)
    uint64_t virtualBytes;         // address space (VmSize)
};

struct SystemMemory {
    uint64_t totalBytes;
    uint64_t availableBytes;
    int loadPercent;  // share of physical memory in use, 0..100
};

// Both return false (and leave the record zeroed) when /proc cannot be read.
// They never log: the game's log line itself takes a memory sample.
bool QueryProcessMemory(ProcessMemory* out);
bool QuerySystemMemory(SystemMemory* out);

// Only the working set (resident pages of /proc/self/statm): the cheap query that every
// log line makes. False (and 0) when it cannot be read.
bool QueryWorkingSet(uint64_t* bytes);

// Parsers of the /proc texts, exposed for tests.
bool ParseStatm(const char* text, uint64_t pageSize, uint64_t* workingSetBytes);
bool ParseProcessStatus(const char* text, ProcessMemory* out);
bool ParseMemInfo(const char* text, SystemMemory* out);

}  // namespace os
