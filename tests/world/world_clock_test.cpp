// The game clock: night and daylight by the hour, the minute ticking every
// gv_worldspeed ms of engine time, the smooth minute, and what stops the clock.
#include <gtest/gtest.h>

#include "base/console_variables.h"
#include "world/game_world.h"
#include "world_fixture.h"

namespace {

struct ClockCase {
    int hour, minute;
    uint8_t night;
    float daylight;
};

TEST(WorldClock, NightAndDaylightFollowTheHour) {
    const ClockCase cases[] = {
        {0, 0, 1, 0.0f},  {4, 59, 1, 0.0f},  {5, 30, 1, 0.5f},   {5, 59, 1, 59.0f / 60},         {6, 0, 0, 1.0f},
        {12, 0, 0, 1.0f}, {17, 59, 0, 1.0f}, {18, 15, 0, 0.75f}, {18, 29, 0, 1.0f - 29.0f / 60}, {18, 30, 1, 0.5f},
        {19, 0, 1, 0.0f}, {23, 59, 1, 0.0f},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        EXPECT_EQ(IsNightAt(c.hour, c.minute), c.night);
        EXPECT_FLOAT_EQ(DaylightAt(c.hour, c.minute), c.daylight);
    }
}

class WorldClockTick : public WorldFixture {
protected:
    // One frame of 1/30 s, then the clock step of the tick.
    void Frame() {
        Advance(33.333);
        UpdateDayNight();
    }
};

TEST_F(WorldClockTick, AMinuteTicksEveryWorldSpeedMilliseconds) {
    SpawnAll();
    ASSERT_EQ(g_world.m_clock.gameHour, 7);
    ASSERT_EQ(g_world.m_clock.gameMinute, 45);
    ASSERT_FLOAT_EQ(ConsoleVariables[GV_WORLDSPEED].value, 500.0f);
    // 15 frames are 500 ms: the minute has not yet passed; the 16th ticks it.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_EQ(g_world.m_clock.gameMinute, 45);
    Frame();
    EXPECT_EQ(g_world.m_clock.gameMinute, 46);
    // A quarter of an hour later it is eight o'clock, and still day.
    for (int i = 0; i < 14 * 16; ++i) Frame();
    EXPECT_EQ(g_world.m_clock.gameHour, 8);
    EXPECT_EQ(g_world.m_clock.gameMinute, 0);
    EXPECT_EQ(g_world.m_clock.isNight, 0);
    EXPECT_FLOAT_EQ(DayLightFactor, 1.0f);
}

TEST_F(WorldClockTick, MidnightStartsANewDayAndSpawnAllKeepsTheDay) {
    SpawnAll();
    g_world.m_clock.gameHour = 23;
    g_world.m_clock.gameMinute = 59;
    const int32_t day = g_world.m_clock.gameDay;
    for (int i = 0; i < 16; ++i) Frame();
    EXPECT_EQ(g_world.m_clock.gameHour, 0);
    EXPECT_EQ(g_world.m_clock.gameMinute, 0);
    EXPECT_EQ(g_world.m_clock.gameDay, day + 1);
    EXPECT_EQ(g_world.m_clock.isNight, 1);
    SpawnAll();
    EXPECT_EQ(g_world.m_clock.gameHour, 7);
    EXPECT_EQ(g_world.m_clock.gameMinute, 45);
    EXPECT_EQ(g_world.m_clock.gameDay, day + 1);
}

// The sun reads the minute with its fraction: it grows every frame, never reaches
// the next whole minute early, and equals the whole minute when it ticks.
TEST_F(WorldClockTick, TheFractionalMinuteMovesSmoothly) {
    SpawnAll();
    for (int i = 0; i < 40; ++i) Frame();  // two minutes: the frame count is known
    double previous = g_world.m_clock.clockValue;
    int ticks = 0;
    for (int i = 0; i < 200; ++i) {
        int32_t minute = g_world.m_clock.gameMinute;
        Frame();
        double value = g_world.m_clock.clockValue;
        if (g_world.m_clock.gameMinute != minute) {
            ++ticks;
            EXPECT_DOUBLE_EQ(value, g_world.m_clock.gameMinute);
        } else {
            EXPECT_GT(value, previous);
            EXPECT_LT(value, minute + 1.0);
        }
        previous = value;
    }
    EXPECT_GE(ticks, 12);
}

TEST_F(WorldClockTick, AMenuHoldingTheWorldStopsTheClock) {
    SpawnAll();
    g_world.m_stormIntensity = 0.5f;
    g_engine.m_gui.m_menuActive = 1;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(g_world.m_clock.gameMinute, 45);
    EXPECT_EQ(g_world.m_stormIntensity, 0.0f);
    g_engine.m_gui.m_menuActive = 0;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_GT(g_world.m_clock.gameMinute, 45);
}

TEST_F(WorldClockTick, TheTickResetsTheNearestVehicleTrackers) {
    NearestVehicles[1].distance = 3.0f;
    NearestPoints[0].position[1] = 7.0f;
    WorldTick();
    EXPECT_EQ(NearestVehicles[1].distance, 99999.0f);
    EXPECT_EQ(NearestVehicles[1].index, -3000.0f);
    EXPECT_EQ(NearestPoints[0].distance, 9999.0f);
    EXPECT_EQ(NearestPoints[0].position[1], -1000.0f);
}

}  // namespace
