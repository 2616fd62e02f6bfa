// A clock that moves only when told to: tests and scripted runs advance it by hand,
// and Sleep advances it at once instead of waiting.
#pragma once

#include "platform/os/clock.h"

namespace os {

class VirtualClock : public Clock {
public:
    VirtualClock();

    bool CounterFrequency(int64_t* countsPerSecond) override;
    int64_t Counter() override;
    uint32_t TickCount() override;
    CalendarTime UtcNow() override;
    void Sleep(double ms) override;

    void Advance(double ms);
    // Without a counter the clock reports no high-resolution counter, as old systems did.
    void SetHasCounter(bool hasCounter);
    // Moves the millisecond tick so that it reads `tick` now (to test its wrap).
    void SetTickCount(uint32_t tick);
    void SetUtc(const CalendarTime& utc);

    // The counter runs at one count per nanosecond.
    static constexpr int64_t kCountsPerSecond = 1000000000;

private:
    int64_t m_nanoseconds;
    uint32_t m_tickBase;
    bool m_hasCounter;
    CalendarTime m_utc;
};

}  // namespace os
