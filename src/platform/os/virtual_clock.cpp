/*
 * Keeps time as a nanosecond count that only Advance moves, so the counter and the tick step
 * together; the calendar time is stored apart and changes only through SetUtc.
 */
#include "platform/os/virtual_clock.h"

#include <cmath>

namespace os {

VirtualClock::VirtualClock() : m_nanoseconds(0), m_tickBase(0), m_hasCounter(true), m_utc{2026, 1, 1, 0, 0, 0, 0} {}

bool VirtualClock::CounterFrequency(int64_t* countsPerSecond) {
    if (!m_hasCounter) {
        *countsPerSecond = 0;
        return false;
    }
    *countsPerSecond = kCountsPerSecond;
    return true;
}

int64_t VirtualClock::Counter() { return m_nanoseconds; }

uint32_t VirtualClock::TickCount() { return m_tickBase + static_cast<uint32_t>(m_nanoseconds / 1000000); }

CalendarTime VirtualClock::UtcNow() { return m_utc; }

void VirtualClock::Sleep(double ms) { Advance(ms); }

void VirtualClock::Advance(double ms) {
    if (ms > 0) {
        // Rounds to the nearest nanosecond; the test above drops zero, negative and NaN steps.
        m_nanoseconds += static_cast<int64_t>(std::llround(ms * 1000000.0));
    }
}

void VirtualClock::SetHasCounter(bool hasCounter) { m_hasCounter = hasCounter; }

// The subtraction may wrap: 5000 ms in, a tick of 4294967295 stores 4294962295, and 1 ms later
// TickCount reads 0.
void VirtualClock::SetTickCount(uint32_t tick) { m_tickBase = tick - static_cast<uint32_t>(m_nanoseconds / 1000000); }

void VirtualClock::SetUtc(const CalendarTime& utc) { m_utc = utc; }

}  // namespace os
