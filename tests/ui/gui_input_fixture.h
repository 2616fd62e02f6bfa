// The GUI input of one headless window of 800 x 600 on a fixed clock: frames of
// pointer input, clicks, and the screen places of a window's controls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "base/timer.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/game_engine.h"
#include "ui/gui.h"
#include "ui/gui_input.h"

class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 10000.0;
};

class GuiInputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("BX_DISPLAY", "headless", 1);
        unsetenv("BX_INPUT_SCRIPT");
        g_resolutions[0] = {800, 600};
        g_engine.m_resIndex = 0;
        g_engine.m_windowed = 0;
        ASSERT_TRUE(g_windowsInterface.CreateAppWindow(800, 600));
        g_engine.m_pTimer = &timer;
        gui = std::make_unique<CGUI>();
        ResetGUIState(gui.get());
        lastWindowAction = 0;
        lastControlClick = 0;
        activeControl = nullptr;
    }
    void TearDown() override {
        g_engine.m_pTimer = nullptr;
        g_windowsInterface.Release();
    }

    // One frame of pointer input at (x, y) with the left button down or up.
    void Frame(float x, float y, bool down) {
        g_windowsInterface.SetCursorScreenPosition(int32_t(x), int32_t(y));
        g_directInput.m_mouse.buttons[0] = down ? 0x80 : 0;
        timer.now += 100.0;
        UpdateGUIInput(gui.get());
    }
    void Click(float x, float y) {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    CGUIControl& Control(int32_t slot, const char* text) { return *FindControl(gui.get(), slot, text); }
    float X(int32_t slot, const CGUIControl& c) { return gui->m_windows[slot].x + c.x; }
    float Y(int32_t slot, const CGUIControl& c) { return gui->m_windows[slot].y + c.y; }

    FixedTimer timer;
    std::unique_ptr<CGUI> gui;
};
