/*
 * Measures elapsed milliseconds and turns them into per-frame time values. A TimerBase links
 * itself into a global list when constructed and unlinks itself when destroyed, and the broadcasts
 * walk that list. Win32Timer stores a start point and derives the time on demand, so resuming
 * means moving the start point. UpdateFrameClock keeps one such timer for itself, so a broadcast
 * pause freezes that timer too. The list has no lock, so its users must not touch it from several
 * threads at once.
 */
#include "base/timer.h"

#include <new>

#include "base/log.h"
#include "platform/os/clock.h"

namespace {

struct TimerLink {
    TimerBase* timer;
    TimerLink* next;
};

// Head of the list of live timers; newest first.
TimerLink* TimerListHead = nullptr;

}  // namespace

TimerBase::TimerBase() {
    TimerLink* link = new (std::nothrow) TimerLink{this, TimerListHead};
    if (link) {
        TimerListHead = link;
    }
}

TimerBase::~TimerBase() {
    TimerLink* previous = nullptr;
    for (TimerLink* link = TimerListHead; link; previous = link, link = link->next) {
        if (link->timer == this) {
            if (previous) {
                previous->next = link->next;
            } else {
                TimerListHead = link->next;
            }
            delete link;
            return;
        }
    }
    WriteLog("TimerBase::[Destroyed timer was not in the timer list]");
}

void BroadcastTimerPause() {
    // The next link is read after the call, so Pause must not destroy its own timer.
    for (TimerLink* link = TimerListHead; link; link = link->next) {
        link->timer->Pause();
    }
}

void BroadcastTimerResume() {
    for (TimerLink* link = TimerListHead; link; link = link->next) {
        link->timer->Resume();
    }
}

int CountLiveTimers() {
    int count = 0;
    for (TimerLink* link = TimerListHead; link; link = link->next) {
        ++count;
    }
    return count;
}

Win32Timer::Win32Timer()
    : frequency(0), msPerCount(0), startTick(0), startCount(0), useCounter(0), m_pauseCount(0), pausedTime(0) {
    if (!os::CounterFrequency(&frequency) || frequency <= 0) {
        frequency = 0;
        useCounter = 0;
        startTick = os::TickCount();
        return;
    }
    useCounter = 1;
    startCount = os::Counter();
    // At 10,000,000 counts per second this is 0.0001 ms per count.
    msPerCount = static_cast<float>(static_cast<float>(1.0 / static_cast<double>(frequency)) * 1000.0);
}

double Win32Timer::GetTime() {
    if (m_pauseCount > 0) {
        return pausedTime;
    }
    if (useCounter) {
        int64_t counts = os::Counter() - startCount;
        return static_cast<double>(msPerCount) * static_cast<double>(counts);
    }
    // Unsigned subtraction survives one wrap of the tick: start 0xFFFFFF00 and now 0x100 give
    // 0x200, or 512 ms.
    return static_cast<double>(static_cast<uint32_t>(os::TickCount() - startTick));
}

void Win32Timer::Reset() {
    if (useCounter) {
        startCount = os::Counter();
    } else {
        startTick = os::TickCount();
    }
    pausedTime = GetTime();
}

void Win32Timer::Pause() {
    // Only the outermost pause records the time; nested ones just raise the count.
    if (m_pauseCount == 0) {
        pausedTime = GetTime();
    }
    ++m_pauseCount;
}

void Win32Timer::Resume() {
    // An unbalanced resume is a caller's mistake; refusing it keeps the clock sound.
    if (m_pauseCount <= 0) {
        WriteLog("Win32Timer::[Resume without a matching Pause ignored]");
        return;
    }
    --m_pauseCount;
    if (m_pauseCount > 0) {
        return;
    }
    // Back-dates the start so that the paused span vanishes: paused at 500 ms and resumed 300 ms
    // later, the clock continues from 500.
    if (useCounter) {
        startCount = os::Counter() - static_cast<int64_t>(pausedTime / static_cast<double>(msPerCount));
    } else {
        startTick = os::TickCount() - static_cast<uint32_t>(pausedTime);
    }
}

TimerBase* CreateTimer() { return new (std::nothrow) Win32Timer(); }

FrameClockValues FrameClock = {};

void UpdateFrameClock() {
    static Win32Timer* frameTimer = nullptr;
    static double lastTime = 0;
    if (!frameTimer) {
        frameTimer = new (std::nothrow) Win32Timer();
        if (!frameTimer) {
            return;
        }
    }
    double now = frameTimer->GetTime() / 1000.0;
    float elapsed = static_cast<float>(now - lastTime);
    // Updated even with a constant frame time, so that switching it off does not yield one huge
    // elapsed value.
    lastTime = now;
    double time = now;
    if (FrameClock.constantFrameTime) {
        elapsed = FrameClock.timePerFrame;
        time = FrameClock.time + elapsed;
    }
    FrameClock.time = time;
    FrameClock.absoluteTime = os::MonotonicMs() / 1000.0;
    FrameClock.elapsedTime = elapsed;
}
