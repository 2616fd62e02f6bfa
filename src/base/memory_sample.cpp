#include "base/memory_sample.h"

#include <cstring>

#include "base/engine_core.h"
#include "platform/os/memory.h"

void SampleMemory(CEngineCore* engine) {
    os::SystemMemory system{};
    if (os::QuerySystemMemory(&system)) {
        engine->m_memoryLoad = system.loadPercent;
        engine->m_freePhysicalGB = static_cast<double>(system.availableBytes) / 1048576.0 / 1024.0;
    }
    os::ProcessMemory process{};
    if (os::QueryProcessMemory(&process)) {
        engine->m_processMemory = process;
        engine->m_ramUsed = process.workingSetBytes;
    }
    RecordMemorySample(engine, static_cast<double>(engine->m_ramUsed) * BYTES_TO_GIGABYTES);
}

void SampleWorkingSet(CEngineCore* engine) {
    uint64_t bytes = 0;
    if (os::QueryWorkingSet(&bytes)) {
        engine->m_ramUsed = bytes;
    }
    RecordMemorySample(engine, static_cast<double>(engine->m_ramUsed) * BYTES_TO_GIGABYTES);
}

void RecordMemorySample(CEngineCore* engine, double gigabytes) {
    double now = engine->m_pTimer ? engine->m_pTimer->GetTime() : 0.0;
    // A clock restarted at zero (entering the game) does not hold the history back.
    double since = now - engine->m_lastMemoryPointTime;
    if (engine->m_memoryHistoryCount > 0 && since >= 0.0 && since < 10.0) {
        return;
    }
    std::memmove(&engine->m_memoryHistory[1], &engine->m_memoryHistory[0],
                 sizeof(engine->m_memoryHistory) - sizeof(engine->m_memoryHistory[0]));
    engine->m_memoryHistory[0] = gigabytes;
    engine->m_lastMemoryPointTime = now;
    if (engine->m_memoryHistoryCount < MEMORY_HISTORY_LENGTH) {
        ++engine->m_memoryHistoryCount;
    }
}
