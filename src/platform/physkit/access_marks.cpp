/*
 * Keeps a table of reading threads and one writer with its nesting depth, and reports marks that
 * conflict. Marks never make a thread wait for another thread's mark: a conflict is counted and
 * the caller goes on. Only Lock excludes other threads, through a recursive mutex, and it takes a
 * write mark as well. The short-lived m_state mutex guards the bookkeeping and is not recursive,
 * so a method must release it before calling another that takes it.
 */
#include "platform/physkit/access_marks.h"

#include "platform/physkit/messages.h"

namespace phys {

// Call with m_state held. A slot with depth 0 is free, so its old thread id is ignored.
AccessMarks::Reader* AccessMarks::FindReader(std::thread::id thread) {
    for (Reader& reader : m_readers) {
        if (reader.depth > 0 && reader.thread == thread) {
            return &reader;
        }
    }
    return nullptr;
}

// Call with m_state held, since it changes the shared count.
void AccessMarks::Violation(const char* what) {
    ++m_violations;
    Report("world access: %s", what);
}

void AccessMarks::MarkForRead() {
    std::lock_guard<std::mutex> guard(m_state);
    const std::thread::id self = std::this_thread::get_id();
    if (m_writeDepth > 0 && m_writer != self) {
        Violation("marked for reading while another thread writes");
    }
    // A nested read reuses the thread's slot, so one thread never fills two.
    if (Reader* reader = FindReader(self)) {
        ++reader->depth;
        return;
    }
    for (Reader& reader : m_readers) {
        if (reader.depth == 0) {
            reader.thread = self;
            reader.depth = 1;
            return;
        }
    }
    Violation("too many threads reading at once");
}

void AccessMarks::UnmarkForRead() {
    std::lock_guard<std::mutex> guard(m_state);
    Reader* reader = FindReader(std::this_thread::get_id());
    if (!reader) {
        Violation("read mark released that was not taken");
        return;
    }
    --reader->depth;
}

void AccessMarks::MarkForWrite() {
    std::lock_guard<std::mutex> guard(m_state);
    const std::thread::id self = std::this_thread::get_id();
    if (m_writeDepth > 0 && m_writer != self) {
        Violation("marked for writing while another thread writes");
    }
    for (const Reader& reader : m_readers) {
        // The thread's own read marks are no conflict, so a reader may go on to write.
        if (reader.depth > 0 && reader.thread != self) {
            Violation("marked for writing while another thread reads");
            break;
        }
    }
    m_writer = self;
    ++m_writeDepth;
}

void AccessMarks::UnmarkForWrite() {
    std::lock_guard<std::mutex> guard(m_state);
    if (m_writeDepth == 0 || m_writer != std::this_thread::get_id()) {
        Violation("write mark released that was not taken");
        return;
    }
    if (--m_writeDepth == 0) {
        m_writer = std::thread::id();
    }
}

void AccessMarks::Lock() {
    // Taken before m_state: waiting here while holding m_state would stop the owner from ever
    // reaching its unlock.
    m_lock.lock();
    {
        std::lock_guard<std::mutex> guard(m_state);
        m_lockOwner = std::this_thread::get_id();
        ++m_lockDepth;
    }
    // Called after the block above has released m_state, which MarkForWrite takes itself.
    MarkForWrite();
}

void AccessMarks::Unlock() {
    {
        std::lock_guard<std::mutex> guard(m_state);
        if (m_lockDepth == 0 || m_lockOwner != std::this_thread::get_id()) {
            Violation("lock released that was not taken");
            return;
        }
        if (--m_lockDepth == 0) {
            m_lockOwner = std::thread::id();
        }
    }
    // The mark goes before the mutex; otherwise the next owner could find this thread still marked
    // as writer and report a false conflict.
    UnmarkForWrite();
    m_lock.unlock();
}

bool AccessMarks::HasWriteMark() const {
    std::lock_guard<std::mutex> guard(m_state);
    return m_writeDepth > 0 && m_writer == std::this_thread::get_id();
}

void AccessMarks::CheckWrite(const char* what) {
    if (!HasWriteMark()) {
        // HasWriteMark has released m_state by now, so it can be taken again for the count.
        std::lock_guard<std::mutex> guard(m_state);
        Violation(what);
    }
}

int AccessMarks::ViolationCount() const {
    std::lock_guard<std::mutex> guard(m_state);
    return m_violations;
}

}  // namespace phys
