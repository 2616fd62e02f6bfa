/*
 * Answers the Clock interface from the POSIX clocks. The counter and the tick read
 * CLOCK_MONOTONIC, so setting the system date does not move them, while the calendar time reads
 * CLOCK_REALTIME. Callers of SystemClock share one PosixClock, which keeps no fields of its own.
 */
#include <cerrno>
#include <ctime>

#include "platform/os/clock.h"

namespace os {

namespace {

class PosixClock : public Clock {
public:
    bool CounterFrequency(int64_t* countsPerSecond) override {
        *countsPerSecond = 1000000000;
        return true;
    }

    int64_t Counter() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    uint32_t TickCount() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        // Keeps the low 32 bits, so the tick wraps to 0 after 4294967296 ms, about 49.7 days.
        return static_cast<uint32_t>(ms);
    }

    CalendarTime UtcNow() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        time_t seconds = now.tv_sec;
        tm parts{};
        gmtime_r(&seconds, &parts);
        return CalendarTime{parts.tm_year + 1900,
                            parts.tm_mon + 1,
                            parts.tm_mday,
                            parts.tm_hour,
                            parts.tm_min,
                            parts.tm_sec,
                            static_cast<int>(now.tv_nsec / 1000000)};
    }

    void Sleep(double ms) override {
        // The negated test also returns for NaN.
        if (!(ms > 0)) {
            return;
        }
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(ms / 1000.0);
        // The part below a second, in nanoseconds: 1500.25 ms gives 1 s and 500250000 ns.
        wait.tv_nsec = static_cast<long>((ms - static_cast<double>(wait.tv_sec) * 1000.0) * 1000000.0);
        // After a signal, wait holds the time left, so the loop resumes with the remainder.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
};

}  // namespace

Clock& SystemClock() {
    // Never destroyed, so that it outlives every static object that reads it.
    static PosixClock* clock = new PosixClock();
    return *clock;
}

}  // namespace os
