/*
 * Sends each time request to one Clock: the installed one if there is one, otherwise the one
 * chosen from the environment on first need.
 */
#include "platform/os/clock.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/virtual_clock.h"

namespace os {

namespace {

// Not owned: whoever installs a clock must keep it alive until it is replaced.
Clock* g_installed = nullptr;

Clock& ClockFromEnvironment() {
    // Never destroyed: timers of static objects read the clock until the very end.
    static Clock* chosen = [] {
        const char* name = std::getenv("BX_CLOCK");
        if (name && std::strcmp(name, "virtual") == 0) {
            return static_cast<Clock*>(new VirtualClock());
        }
        return &SystemClock();
    }();
    return *chosen;
}

}  // namespace

Clock& CurrentClock() { return g_installed ? *g_installed : ClockFromEnvironment(); }

void SetClock(Clock* clock) { g_installed = clock; }

bool CounterFrequency(int64_t* countsPerSecond) { return CurrentClock().CounterFrequency(countsPerSecond); }
int64_t Counter() { return CurrentClock().Counter(); }
uint32_t TickCount() { return CurrentClock().TickCount(); }
CalendarTime UtcNow() { return CurrentClock().UtcNow(); }
void SleepMs(double ms) { CurrentClock().Sleep(ms); }

double MonotonicMs() {
    // Held in one reference so that frequency and count come from the same clock. At 10,000,000
    // counts per second, 5,000,000 counts give 500 ms.
    Clock& clock = CurrentClock();
    int64_t frequency = 0;
    if (clock.CounterFrequency(&frequency) && frequency > 0) {
        return static_cast<double>(clock.Counter()) * 1000.0 / static_cast<double>(frequency);
    }
    // Without a usable counter the result wraps with the 32-bit tick.
    return clock.TickCount();
}

}  // namespace os
