#include "base/memory_sample.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "base/engine_core.h"
#include "platform/os/memory.h"

namespace {

// The latest figures read from /proc.
struct MemoryFigures {
    bool systemValid;
    os::SystemMemory system;
    bool processValid;
    os::ProcessMemory process;
    bool workingSetValid;
    uint64_t workingSet;
};

// Reads /proc on a thread of its own: the working set every 2 ms, the system and
// process counters every 10 ms (the memory graph's own rate). Readers take a copy.
class CMemorySampler {
public:
    CMemorySampler() { pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild); }
    ~CMemorySampler() { Stop(); }

    void Start() {
        std::lock_guard<std::mutex> hold(m_startLock);
        if (m_started || m_forkedChild) return;
        ReadFull();
        m_ownerPid = getpid();
        m_thread = std::thread([this] { Run(); });
        m_started = true;
    }

    MemoryFigures Latest() {
        Start();
        // A forked child has no sampling thread: it reads the figures itself.
        if (m_forkedChild) ReadWorkingSet();
        std::lock_guard<std::mutex> hold(m_lock);
        return m_figures;
    }

private:
    // Fork holds both locks, so a child never inherits one held by the sampling
    // thread (which does not exist in the child) and never blocks on it.
    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    void Stop() {
        std::lock_guard<std::mutex> hold(m_startLock);
        if (!m_started) return;
        {
            std::lock_guard<std::mutex> wake(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        // A forked child holds a copy of the thread's handle but not the thread.
        if (getpid() == m_ownerPid) {
            m_thread.join();
        } else {
            m_thread.detach();
        }
        m_started = false;
    }

    void ReadFull() {
        MemoryFigures read{};
        read.systemValid = os::QuerySystemMemory(&read.system);
        read.processValid = os::QueryProcessMemory(&read.process);
        read.workingSetValid = read.processValid;
        read.workingSet = read.process.workingSetBytes;
        std::lock_guard<std::mutex> hold(m_lock);
        m_figures = read;
    }

    void ReadWorkingSet() {
        uint64_t bytes = 0;
        bool valid = os::QueryWorkingSet(&bytes);
        std::lock_guard<std::mutex> hold(m_lock);
        m_figures.workingSetValid = valid;
        if (valid) m_figures.workingSet = bytes;
    }

    void Run() {
        const int fullEvery = MEMORY_FULL_SAMPLE_PERIOD_MS / MEMORY_WORKING_SET_PERIOD_MS;
        for (int tick = 1;; ++tick) {
            {
                std::unique_lock<std::mutex> hold(m_lock);
                if (m_wake.wait_for(hold, std::chrono::milliseconds(MEMORY_WORKING_SET_PERIOD_MS),
                                    [this] { return m_stop; })) {
                    return;
                }
            }
            if (tick % fullEvery == 0) {
                ReadFull();
            } else {
                ReadWorkingSet();
            }
        }
    }

    std::mutex m_startLock;
    bool m_started = false;
    pid_t m_ownerPid = 0;
    std::thread m_thread;
    std::mutex m_lock;  // guards m_figures and m_stop
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_forkedChild = false;
    MemoryFigures m_figures{};
};

CMemorySampler MemorySampler;

void CMemorySampler::BeforeFork() {
    MemorySampler.m_startLock.lock();
    MemorySampler.m_lock.lock();
}

void CMemorySampler::AfterForkInParent() {
    MemorySampler.m_lock.unlock();
    MemorySampler.m_startLock.unlock();
}

void CMemorySampler::AfterForkInChild() {
    // The thread handle names a thread of the parent: forget it without joining.
    new (&MemorySampler.m_thread) std::thread();
    MemorySampler.m_started = false;
    MemorySampler.m_forkedChild = true;
    MemorySampler.m_lock.unlock();
    MemorySampler.m_startLock.unlock();
}

// The history is written by log lines from any thread and by the frame.
std::mutex HistoryLock;

}  // namespace

void StartMemorySampler() { MemorySampler.Start(); }

void SampleMemory(CEngineCore* engine) {
    MemoryFigures figures = MemorySampler.Latest();
    if (figures.systemValid) {
        engine->m_memoryLoad = figures.system.loadPercent;
        engine->m_freePhysicalGB = static_cast<double>(figures.system.availableBytes) / 1048576.0 / 1024.0;
    }
    if (figures.processValid) {
        engine->m_processMemory = figures.process;
    }
    if (figures.workingSetValid) {
        engine->m_processMemory.workingSetBytes = figures.workingSet;
        engine->m_ramUsed = figures.workingSet;
    }
    RecordMemorySample(engine, static_cast<double>(engine->m_ramUsed) * BYTES_TO_GIGABYTES);
}

void SampleWorkingSet(CEngineCore* engine) {
    MemoryFigures figures = MemorySampler.Latest();
    if (figures.workingSetValid) {
        engine->m_ramUsed = figures.workingSet;
    }
    RecordMemorySample(engine, static_cast<double>(engine->m_ramUsed) * BYTES_TO_GIGABYTES);
}

void RecordMemorySample(CEngineCore* engine, double gigabytes) {
    // The clock is read under the lock: a time read before waiting on it would look
    // older than the newest point, which the test below takes for a clock restart.
    std::lock_guard<std::mutex> hold(HistoryLock);
    double now = GetEngineTime(engine);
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

void CopyMemoryHistory(const CEngineCore* engine, double* out) {
    std::lock_guard<std::mutex> hold(HistoryLock);
    std::memcpy(out, engine->m_memoryHistory, sizeof(engine->m_memoryHistory));
}
