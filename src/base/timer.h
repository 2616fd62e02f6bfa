// Polled millisecond timers. Every live timer is linked into one global list so
// that all of them can be paused and resumed together.
#pragma once

#include <cstdint>

class TimerBase {
public:
    TimerBase();
    virtual ~TimerBase();

    TimerBase(const TimerBase&) = delete;
    TimerBase& operator=(const TimerBase&) = delete;

    // Restarts the clock at zero.
    virtual void Reset() = 0;
    // Milliseconds since the start.
    virtual double GetTime() = 0;
    // Nestable freeze of the clock; the time of the first pause is kept.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

// Runs on the high-resolution counter, or on the wrapping millisecond tick when the
// system has no counter.
class Win32Timer : public TimerBase {
public:
    Win32Timer();

    void Reset() override;
    double GetTime() override;
    void Pause() override;
    void Resume() override;

    int32_t PauseCount() const { return m_pauseCount; }
    bool UsesCounter() const { return useCounter != 0; }

private:
    int64_t frequency;
    float msPerCount;
    uint32_t startTick;
    int64_t startCount;
    uint8_t useCounter;
    int32_t m_pauseCount;
    double pausedTime;
};

// A new running timer owned by the caller (deleted through TimerBase); null only
// when the allocation fails.
TimerBase* CreateTimer();

// Pause or resume every live timer, newest first.
void BroadcastTimerPause();
void BroadcastTimerResume();

// Number of timers in the global list.
int CountLiveTimers();

// Per-frame time values, refreshed once per rendered frame by UpdateFrameClock.
struct FrameClockValues {
    double time;          // seconds since the frame clock started
    double absoluteTime;  // seconds on the monotonic clock
    float elapsedTime;    // seconds since the previous refresh
    // When set, every frame counts as timePerFrame seconds.
    uint8_t constantFrameTime;
    float timePerFrame;
};
extern FrameClockValues FrameClock;

void UpdateFrameClock();
