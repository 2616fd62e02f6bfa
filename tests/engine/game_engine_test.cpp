/*
 * Checks the engine object as construction leaves it, and the memory history that log lines and
 * direct samples feed. The tests work on the global g_engine. With the fixture, time is a clock
 * they step by hand, so the spacing of history points can be worked out exactly. The last test
 * goes over to real time and lets writers and a sampler run against each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "base/log.h"
#include "base/memory_sample.h"
#include "engine_fixture.h"
#include "game/game_engine.h"

namespace {

TEST(GameEngine, ConstructionLeavesTheInitialState) {
    EXPECT_EQ(g_engine.m_state, ENGINE_STATE_INITIAL);
    EXPECT_EQ(g_engine.m_logging, 0);
    ASSERT_NE(g_engine.m_pTimer, nullptr);
    EXPECT_GE(g_engine.m_pTimer->GetTime(), 0.0);
    EXPECT_EQ(g_engine.m_console.IsOpen(), 0);

    const float expected[GANG_COLOUR_COUNT][4] = {
        {0, 0.294118f, 0.235294f, 1}, {0.45098f, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
        {0, 0, 0, 0.980392f},         {0, 0, 0, 1},        {1, 1, 1, 1},
    };
    for (int gang = 0; gang < GANG_COLOUR_COUNT; ++gang) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(GangColourTable[gang][c], expected[gang][c], 1e-6) << gang << "," << c;
        }
    }
}

using MemorySampleTest = EngineFixture;

TEST_F(MemorySampleTest, HistoryTakesAtMostOnePointPer10Milliseconds) {
    StartFileLog();
    // 600 lines within one second.
    for (int i = 0; i < 600; ++i) {
        WriteLog("line %d", i);
        // Six steps of 1.667 ms make 10 ms, so 600 lines give at most 600 / 6 = 100 points. The
        // lower bound of 90 leaves room for spacings that rounding stretches.
        clock.Advance(1000.0 / 600.0);
    }
    EXPECT_LE(g_engine.m_memoryHistoryCount, 100);
    EXPECT_GE(g_engine.m_memoryHistoryCount, 90);
    EXPECT_GT(g_engine.m_memoryHistory[0], 0.0);
    EXPECT_NEAR(g_engine.m_memoryHistory[0], static_cast<double>(g_engine.m_ramUsed) / 1073741824.0, 0.01);
}

TEST_F(MemorySampleTest, HistoryKeeps500NewestPointsAndSurvivesAClockRestart) {
    for (int i = 0; i < 520; ++i) {
        RecordMemorySample(&g_engineCore, i);
        // 10.5 ms clears the 10 ms spacing, so each call adds a point. Values 0 to 519 go in
        // newest first, which leaves 519 at index 0 and 519 - 499 = 20 at the last index.
        clock.Advance(10.5);
    }
    EXPECT_EQ(g_engine.m_memoryHistoryCount, MEMORY_HISTORY_LENGTH);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[0], 519.0);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[MEMORY_HISTORY_LENGTH - 1], 20.0);

    // Time now runs from zero again, behind the stamp of the last point. A plain "10 ms since the
    // last point" test would drop this sample.
    g_engine.m_pTimer->Reset();
    RecordMemorySample(&g_engineCore, 1.5);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[0], 1.5);
}

TEST_F(MemorySampleTest, LinesFromThreadsAndTheFrameSamplerShareOneConsistentHistory) {
    // Real time: the background sampler and the 10 ms spacing of points both run on it.
    os::SetClock(nullptr);
    delete g_engine.m_pTimer;
    g_engine.m_pTimer = new Win32Timer();
    // Points left from before would break the bound that is worked out from elapsed time below.
    g_engine.m_memoryHistoryCount = 0;
    std::string path = StartFileLog();
    constexpr int kThreads = 4;
    constexpr int kLines = 400;
    std::atomic<bool> done{false};
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) WriteLog("thread %d line %d", t, i);
        });
    }
    std::thread frame([&] {
        while (!done.load()) {
            SampleMemory(&g_engineCore);
            double copy[MEMORY_HISTORY_LENGTH];
            CopyMemoryHistory(&g_engineCore, copy);
        }
    });
    for (std::thread& writer : writers) writer.join();
    done.store(true);
    frame.join();
    double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    std::string text = ReadFile(path);
    // Thread and line numbers make the 1600 lines differ, so none is folded into a repeat count.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), kThreads * kLines);
    int count = g_engine.m_memoryHistoryCount;
    ASSERT_GE(count, 1);
    // For example, 250 ms allow 25 + 2 = 27 points.
    EXPECT_LE(count, static_cast<int>(elapsedMs / 10.0) + 2);
    for (int i = 0; i < count; ++i) EXPECT_GT(g_engine.m_memoryHistory[i], 0.0) << i;
    for (int i = count; i < MEMORY_HISTORY_LENGTH; ++i) EXPECT_EQ(g_engine.m_memoryHistory[i], 0.0) << i;
}

}  // namespace
