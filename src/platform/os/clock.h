// Clocks: a high-resolution monotonic counter, a wrapping millisecond tick, UTC
// calendar time and sleep. Everything goes through one replaceable clock so that
// tests and scripted runs can drive time by hand (see virtual_clock.h).
#pragma once

#include <cstdint>

namespace os {

struct CalendarTime {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
    int millisecond;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool CounterFrequency(int64_t* countsPerSecond) = 0;
    virtual int64_t Counter() = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual uint32_t TickCount() = 0;
    virtual CalendarTime UtcNow() = 0;
    virtual void Sleep(double ms) = 0;
};

// The clock backed by the system (CLOCK_MONOTONIC, gmtime, nanosleep).
Clock& SystemClock();

// The clock in use. Without an installed clock it is chosen once from BX_CLOCK:
// "system" (default) or "virtual" (a virtual clock that sleeps by advancing itself).
Clock& CurrentClock();
// Installs a clock (tests); nullptr returns to the one chosen from BX_CLOCK.
void SetClock(Clock* clock);

// Shorthands over CurrentClock().
bool CounterFrequency(int64_t* countsPerSecond);
int64_t Counter();
uint32_t TickCount();
double MonotonicMs();
CalendarTime UtcNow();
void SleepMs(double ms);

}  // namespace os
