// The frame's order of subsystem calls under pause, an open menu and the engine
// states, with recording stand-ins in place of the neighbouring subsystems.
#include <cstring>
#include <string>
#include <vector>

#include "devices/input_device.h"
#include "engine_fixture.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"
#include "net/client.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/menu_windows.h"

namespace {

// Global because the recorders below capture nothing and so cannot refer to a list owned by a
// test.
std::vector<std::string> Calls;

// The recorders are matched to the members of FrameServices by position, so their order here must
// follow that struct and not the order of the calls: "memory" stands last although a frame runs it
// first.
void SetRecordingServices() {
    g_frameServices = FrameServices{
        [] { Calls.push_back("master"); },       [] { Calls.push_back("robotai"); },
        [] { Calls.push_back("audio"); },        [] { Calls.push_back("receive"); },
        [] { Calls.push_back("gui"); },          [] { Calls.push_back("physics"); },
        [] { Calls.push_back("world"); },        [](double) { Calls.push_back("particles"); },
        [] { Calls.push_back("rendergroups"); }, [] { Calls.push_back("memory"); },
    };
}

class EngineFrameTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Calls.clear();
        SetRecordingServices();
        // An open menu changes which subsystems run, so each test starts with none, and with the
        // pause and basement flags clear.
        CloseAllWindows(&g_engine.m_gui);
        g_engine.m_paused = 0;
        g_engine.m_basementLoaded = 0;
    }
    void TearDown() override {
        ResetFrameServices();
        EngineFixture::TearDown();
    }
};

// One frame to run: the engine state and flags to set beforehand, and the complete list of calls
// it must make.
struct FrameOrderCase {
    const char* name;
    int32_t state;
    uint8_t paused;
    bool menu;
    std::vector<std::string> expected;
};

}  // namespace

// In the game state a pause drops receive, gui, physics, world and particles, while a menu drops
// physics, world, particles and rendergroups. With both, everything in either list is dropped and
// four calls remain. The other two states run only the memory step, whether a menu is open or not.
TEST_F(EngineFrameTest, SubsystemsRunInTheirOrderForEveryStateAndFlag) {
    const std::vector<FrameOrderCase> cases = {
        {"running",
         ENGINE_STATE_GAME,
         0,
         false,
         {"memory", "master", "robotai", "audio", "receive", "gui", "physics", "world", "particles", "rendergroups"}},
        {"paused", ENGINE_STATE_GAME, 1, false, {"memory", "master", "robotai", "audio", "rendergroups"}},
        {"menu open", ENGINE_STATE_GAME, 0, true, {"memory", "master", "robotai", "audio", "receive", "gui"}},
        {"paused with menu", ENGINE_STATE_GAME, 1, true, {"memory", "master", "robotai", "audio"}},
        {"initial state", ENGINE_STATE_INITIAL, 0, false, {"memory"}},
        {"menus state", ENGINE_STATE_MENUS, 0, true, {"memory"}},
    };
    for (const FrameOrderCase& c : cases) {
        Calls.clear();
        // Windows outlive a case, so the menu opened by an earlier row has to be closed here.
        CloseAllWindows(&g_engine.m_gui);
        if (c.menu) OpenMenuWindow(&g_engine.m_gui, MENU_WINDOW_MAIN_MENU, -1, -1);
        g_engine.m_state = c.state;
        g_engine.m_paused = c.paused;
        EngineFrame(&g_engine);
        EXPECT_EQ(Calls, c.expected) << c.name;
    }
}

// The same frame without the basement flag ends with "rendergroups", as the "running" row above
// shows.
TEST_F(EngineFrameTest, BasementSceneStopsTheRenderGroupRefill) {
    g_engine.m_state = ENGINE_STATE_GAME;
    g_engine.m_basementLoaded = 1;
    EngineFrame(&g_engine);
    EXPECT_EQ(Calls.back(), "particles");
}

// The clock moves 100 ms before both frames, so the pause flag alone explains why the time stands
// still in one and grows in the other.
TEST_F(EngineFrameTest, PauseStopsTheAnimationTime) {
    g_engine.m_state = ENGINE_STATE_GAME;
    g_engine.m_animTime = 5.0f;
    g_engine.m_paused = 1;
    clock.Advance(100);
    EngineFrame(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_animTime, 5.0f);
    g_engine.m_paused = 0;
    clock.Advance(100);
    EngineFrame(&g_engine);
    EXPECT_GT(g_engine.m_animTime, 5.0f);
}

// The factor is the gap divided by 33.333332 ms, so 66.666664 ms gives 2.0. The first frame only
// sets the time from which the second one measures its gap.
TEST_F(EngineFrameTest, FrameFactorFollowsTheGapBetweenUpdates) {
    EXPECT_NEAR(FrameFactorFor(66.666664), 2.0, 1e-6);
    EXPECT_NEAR(FrameFactorFor(33.333332), 1.0, 1e-6);
    g_engine.m_state = ENGINE_STATE_INITIAL;
    EngineFrame(&g_engine);
    clock.Advance(66.666664);
    EngineFrame(&g_engine);
    EXPECT_NEAR(g_engine.m_frameFactor, 2.0, 1e-3);
}

// One step carries 31.5 past the wrap point and the time restarts at 0. The same step lifts the
// pulse from 0.295 over 0.3, which turns the direction from 0 to 1.
TEST_F(EngineFrameTest, AnimationTimeWrapsAndPulseSwings) {
    g_engine.m_animTime = 31.5f;
    g_engine.m_frameFactor = 1.0;
    g_engine.m_pulse = 0.295f;
    g_engine.m_pulseDirection = 0;
    AdvanceAnimation(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_animTime, 0.0f);
    EXPECT_EQ(g_engine.m_pulseDirection, 1);
    // The direction turns only after a limit has been passed, so the bounds below allow an
    // overshoot of 0.011.
    for (int i = 0; i < 100; ++i) AdvanceAnimation(&g_engine);
    EXPECT_GE(g_engine.m_pulse, -0.3f - 0.011f);
    EXPECT_LE(g_engine.m_pulse, 0.3f + 0.011f);
}

// At 999 ms the second is not over and nothing is published; 2 ms more make 1001, and the 42
// presented frames become the rate while the 50 passes are reported separately.
TEST_F(EngineFrameTest, FrameRateIsCountedOncePerSecond) {
    g_engine.m_lastSecondTime = 0;
    g_engine.m_presentedFrames = 42;
    g_engine.m_frameCount = 50;
    clock.Advance(999);
    UpdateFrameRateCounter(&g_engine);
    EXPECT_EQ(g_engine.m_fps, 0);
    clock.Advance(2);
    UpdateFrameRateCounter(&g_engine);
    EXPECT_EQ(g_engine.m_fps, 42);
    EXPECT_EQ(g_engine.m_passesPerSecond, 50);
    EXPECT_EQ(g_engine.m_presentedFrames, 0);
    EXPECT_EQ(g_engine.m_smoothedFps, 42);
}

TEST_F(EngineFrameTest, HotKeysWorkWithTheConsoleOpenButChatKeysDoNot) {
    g_engine.m_logging = 1;
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    g_client.m_state = CLIENT_STATE_IN_GAME;
    for (int consoleOpen = 0; consoleOpen < 2; ++consoleOpen) {
        g_engine.m_console.Reset();
        if (consoleOpen) g_engine.m_console.Open();
        ResetGUIState(&g_engine.m_gui);
        g_engine.m_gui.m_chatOpen = 0;
        std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
        // DirectInput marks a key that is held down with the high bit, 0x80.
        for (int key : {input::KEY_F6, input::KEY_F2, input::KEY_Y}) g_directInput.m_keys[key] = 0x80;
        FrameUpdate(&g_engine);
        bool capture = false, remote = false;
        for (const std::string& line : ConsoleLines()) {
            // No capture interface exists in this test, so this refusal is the sign that the
            // capture key got through.
            capture = capture || line == "m_pRenderToEnvMapInterface == NULL";
            remote = remote || line.find("'" SERVER_DEBUG_OUTPUT_COMMAND "'") != std::string::npos;
        }
        EXPECT_TRUE(capture) << "console open " << consoleOpen;
        EXPECT_TRUE(remote) << "console open " << consoleOpen;
        EXPECT_EQ(g_engine.m_gui.m_chatOpen, consoleOpen ? 0 : 1) << "console open " << consoleOpen;
    }
}
