// Read and write marks of a world, nested per thread, with a recursive lock.
// A conflicting mark (a write while another thread reads or writes, a read while
// another thread writes) or an unmatched unmark is reported and counted.
#pragma once

#include <mutex>
#include <thread>

namespace phys {

class AccessMarks {
public:
    void MarkForRead();
    void UnmarkForRead();
    void MarkForWrite();
    void UnmarkForWrite();
    void Lock();
    void Unlock();

    bool HasWriteMark() const;  // on the calling thread
    // Reports a change made without the write mark and counts it.
    void CheckWrite(const char* what);
    int ViolationCount() const;

private:
    static constexpr int MAX_READERS = 16;
    struct Reader {
        std::thread::id thread;
        int depth = 0;
    };

    void Violation(const char* what);
    Reader* FindReader(std::thread::id thread);

    mutable std::mutex m_state;
    std::recursive_mutex m_lock;
    std::thread::id m_writer;
    int m_writeDepth = 0;
    std::thread::id m_lockOwner;
    int m_lockDepth = 0;
    Reader m_readers[MAX_READERS];
    int m_violations = 0;
};

}  // namespace phys
