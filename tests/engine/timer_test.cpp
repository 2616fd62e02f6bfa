/*
 * Checks the engine's timers, the broadcasts that pause and resume them together, and the
 * per-frame clock built on top. A virtual clock takes the place of the system clock, so time moves
 * only when a test advances it and exact values can be expected. Timers read either a
 * high-resolution counter or a millisecond tick, and the pause tests run with both. Pauses nest,
 * so a timer runs again only after as many resumes as pauses.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/timer.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"

namespace {

// Installs the virtual clock for one test. The clock is a member of the fixture, so it must be
// taken out again before the fixture is destroyed.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { os::SetClock(&clock); }
    void TearDown() override { os::SetClock(nullptr); }
    os::VirtualClock clock;
};

TEST_F(TimerTest, RunsFromZeroAndFollowsTheClock) {
    // The clock is moved before the timer exists, which shows that a timer counts from its own
    // creation.
    clock.Advance(5000);
    std::unique_ptr<TimerBase> timer(CreateTimer());
    ASSERT_TRUE(timer);
    EXPECT_NEAR(timer->GetTime(), 0.0, 1e-6);
    clock.Advance(250.5);
    EXPECT_NEAR(timer->GetTime(), 250.5, 1e-3);
    timer->Reset();
    EXPECT_NEAR(timer->GetTime(), 0.0, 1e-6);
    clock.Advance(10);
    EXPECT_NEAR(timer->GetTime(), 10.0, 1e-3);
}

TEST_F(TimerTest, NestedPausesFreezeAtTheFirstPauseAndResumeFromThere) {
    for (bool counter : {true, false}) {
        clock.SetHasCounter(counter);
        // Created after the choice of time source, because the timer is expected to report that
        // source from then on.
        Win32Timer timer;
        EXPECT_EQ(timer.UsesCounter(), counter);
        clock.Advance(100);
        timer.Pause();
        clock.Advance(50);
        timer.Pause();
        clock.Advance(1000);
        // The second pause, at 150 ms, must not move the frozen time, which stays at the 100 ms of
        // the first pause.
        EXPECT_NEAR(timer.GetTime(), 100.0, 1e-3);
        timer.Resume();
        clock.Advance(1000);
        EXPECT_NEAR(timer.GetTime(), 100.0, 1e-3) << "one resume of two pauses keeps the clock frozen";
        timer.Resume();
        // The wider tolerance allows for the millisecond tick, which has no fractions.
        EXPECT_NEAR(timer.GetTime(), 100.0, 1.0);
        clock.Advance(20);
        EXPECT_NEAR(timer.GetTime(), 120.0, 1.0);
        EXPECT_EQ(timer.PauseCount(), 0);
    }
}

// A reset during a pause does not go back to zero: the time stays at 300 and, after the resume,
// runs on from there to 305.
TEST_F(TimerTest, ResetWhilePausedKeepsTheFrozenTime) {
    Win32Timer timer;
    clock.Advance(300);
    timer.Pause();
    clock.Advance(100);
    timer.Reset();
    EXPECT_NEAR(timer.GetTime(), 300.0, 1e-3);
    timer.Resume();
    clock.Advance(5);
    EXPECT_NEAR(timer.GetTime(), 305.0, 1e-3);
}

TEST_F(TimerTest, ResumeWithoutPauseIsRefusedAndTheClockRunsOn) {
    Win32Timer timer;
    clock.Advance(40);
    // The count must stay at 0. If it went negative, the next pause would no longer freeze the
    // timer.
    timer.Resume();
    EXPECT_EQ(timer.PauseCount(), 0);
    clock.Advance(2);
    EXPECT_NEAR(timer.GetTime(), 42.0, 1e-3);
}

TEST_F(TimerTest, MillisecondFallbackSurvivesAWrapOfTheTick) {
    clock.SetHasCounter(false);
    // The 32-bit tick is 0x100 below its wrap. Advancing by 0x200 takes it round to 0x100, and an
    // unsigned difference still gives 0x200, or 512 ms.
    clock.SetTickCount(0xFFFFFF00u);
    Win32Timer timer;
    EXPECT_FALSE(timer.UsesCounter());
    clock.Advance(0x200);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 512.0);
    clock.Advance(0.4);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 512.0) << "whole milliseconds only";
}

// Counts the calls it receives. Deriving from TimerBase is enough to be counted among the live
// timers and reached by broadcasts.
class CountingTimer : public TimerBase {
public:
    void Reset() override {}
    double GetTime() override { return 0; }
    void Pause() override { ++pauses; }
    void Resume() override { ++resumes; }
    int pauses = 0;
    int resumes = 0;
};

TEST_F(TimerTest, BroadcastsReachExactlyTheLiveTimers) {
    // Other timers may already be alive in this process, so the counts are compared with this
    // starting value and not with zero.
    int before = CountLiveTimers();
    auto first = std::make_unique<CountingTimer>();
    auto second = std::make_unique<CountingTimer>();
    auto third = std::make_unique<CountingTimer>();
    EXPECT_EQ(CountLiveTimers(), before + 3);

    // Destroying the middle timer must leave its neighbours reachable and keep the broadcast away
    // from the freed one.
    second.reset();
    EXPECT_EQ(CountLiveTimers(), before + 2);
    BroadcastTimerPause();
    BroadcastTimerResume();
    EXPECT_EQ(first->pauses, 1);
    EXPECT_EQ(third->resumes, 1);

    first.reset();
    third.reset();
    EXPECT_EQ(CountLiveTimers(), before);
}

TEST_F(TimerTest, BroadcastPauseFreezesEngineStyleTimers) {
    Win32Timer a;
    Win32Timer b;
    clock.Advance(10);
    BroadcastTimerPause();
    clock.Advance(90);
    EXPECT_NEAR(a.GetTime(), 10.0, 1e-3);
    EXPECT_NEAR(b.GetTime(), 10.0, 1e-3);
    BroadcastTimerResume();
    clock.Advance(5);
    EXPECT_NEAR(a.GetTime(), 15.0, 1e-3);
}

TEST_F(TimerTest, FrameClockUsesTheConstantStepWhenAsked) {
    // The first update sets the starting point, so that the next one measures just the 40 ms in
    // between.
    UpdateFrameClock();
    clock.Advance(40);
    UpdateFrameClock();
    // The timer counts in milliseconds and the frame clock in seconds.
    EXPECT_NEAR(FrameClock.elapsedTime, 0.040f, 1e-4);
    double before = FrameClock.time;
    // With the constant step on, the frame lasts 0.5 s whatever the real clock says; here just 1
    // ms has passed.
    FrameClock.constantFrameTime = 1;
    FrameClock.timePerFrame = 0.5f;
    clock.Advance(1);
    UpdateFrameClock();
    EXPECT_FLOAT_EQ(FrameClock.elapsedTime, 0.5f);
    EXPECT_NEAR(FrameClock.time, before + 0.5, 1e-6);
}

}  // namespace
