// The world on a virtual clock: the engine timer runs on a clock the test moves,
// no menu holds the world, and an open 512 x 512 city whose walkability table is
// all walkable.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/console.h"
#include "base/timer.h"
#include "city/city.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "platform/os/virtual_clock.h"
#include "world/game_world.h"

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        os::SetClock(&clock);
        timer = new Win32Timer();
        g_engine.m_pTimer = timer;
        InstallWorldHost(&g_engine);
        g_engine.m_gui.m_menuActive = 0;
        g_engine.m_logging = 1;
        CitySize = CITY_MAX_SIZE;
        std::memset(g_city.walkability.cells, 0, sizeof(g_city.walkability.cells));
    }
    void TearDown() override {
        g_engine.m_pTimer = nullptr;
        delete timer;
        os::SetClock(nullptr);
    }

    void Advance(double ms) { clock.Advance(ms); }

    // True when some console line holds the text.
    static bool ConsoleHas(const std::string& text) {
        for (int i = 0; i < CONSOLE_LINE_COUNT; ++i) {
            if (std::string(g_engine.m_console.m_lines[i]).find(text) != std::string::npos) return true;
        }
        return false;
    }

    os::VirtualClock clock;
    Win32Timer* timer = nullptr;
};
