#include <gtest/gtest.h>

#include "game/game_engine.h"
#include "base/log.h"
#include "base/memory_sample.h"
#include "engine_fixture.h"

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
        clock.Advance(10.5);
    }
    EXPECT_EQ(g_engine.m_memoryHistoryCount, MEMORY_HISTORY_LENGTH);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[0], 519.0);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[MEMORY_HISTORY_LENGTH - 1], 20.0);

    g_engine.m_pTimer->Reset();
    RecordMemorySample(&g_engineCore, 1.5);
    EXPECT_DOUBLE_EQ(g_engine.m_memoryHistory[0], 1.5);
}

}  // namespace
