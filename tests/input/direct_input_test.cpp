/*
 * Drives the global input object through a headless window and a scripted input file, and checks
 * its polled state and its log. Each test writes a script, creates the window and then calls Init.
 * Every keyboard poll moves the script on by one frame, and the mouse and pad polls after it read
 * that same frame. The input object and the window are globals, so the fixture releases them after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "devices/game_window.h"
#include "devices/input_device.h"
#include "engine/engine_fixture.h"
#include "game/game_engine.h"
#include "platform/input/key_codes.h"

namespace {

// Counts matches by searching again one character after each hit, so overlapping matches count
// too: "aa" is found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

class DirectInput : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The display and script settings live in the process environment, so they are put in a
        // known state before a test creates the window or calls Init.
        setenv("BX_DISPLAY", "headless", 1);
        unsetenv("BX_INPUT_SCRIPT");
        g_engine.m_windowed = 1;
        m_log = StartFileLog();
    }
    void TearDown() override {
        // Input goes first because its devices are tied to the window.
        g_directInput.Release();
        g_windowsInterface.Release();
        unsetenv("BX_INPUT_SCRIPT");
        EngineFixture::TearDown();
    }
    // The script file and its variable must be in place before Init, and the window must exist by
    // then, or the devices have nothing to be tied to. An empty script gives devices that work but
    // play no events.
    void StartWithScript(const std::string& script) {
        WriteFile(Path("input.txt"), script);
        setenv("BX_INPUT_SCRIPT", Path("input.txt").c_str(), 1);
        ASSERT_TRUE(g_windowsInterface.CreateAppWindow(640, 480));
        ASSERT_TRUE(g_directInput.Init());
    }
    void Frame() {
        // The keyboard comes first because its poll advances the script. With the mouse polled
        // before it, mouse values would lag one frame behind the keys.
        g_directInput.PollKeyboard();
        g_directInput.PollMouse();
        g_directInput.PollGamepads();
    }
    std::string m_log;
};

TEST_F(DirectInput, InitLogsEachStep) {
    StartWithScript("");
    std::string log = ReadFile(m_log);
    const char* steps[] = {
        "CDirectInput::[Initializing DirectInput]",
        "CDirectInput::[  Creating DirectInput8 Interface]",
        "CDirectInput::[  Creating DirectInput keyboard device]",
        "CDirectInput::[  Creating DirectInput mouse device]",
    };
    size_t at = 0;
    for (const char* step : steps) {
        // Each search starts at the previous step's position, so a step logged too early is not
        // found and the test fails.
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << step;
        at = found;
    }
    g_directInput.Release();
    EXPECT_NE(ReadFile(m_log).find("CDirectInput::[Deleting all DirectInput memory]"), std::string::npos);
}

TEST_F(DirectInput, PollsReadTheFrameStateAndPadPresses) {
    StartWithScript(
        "0 key_down W\n"
        "0 pad_connect 0\n"
        "1 mouse_move 3 4\n"
        "1 wheel -1\n"
        "1 button_down 2\n"
        "1 pad_button 0 a down\n"
        "2 key_up W\n");
    Frame();  // frame 0
    EXPECT_TRUE(g_directInput.IsKeyDown(input::KEY_W));
    EXPECT_FALSE(g_directInput.IsKeyDown(input::KEY_S));
    // Both indices lie just outside the key codes 0 to 255 and must read as not pressed.
    EXPECT_FALSE(g_directInput.IsKeyDown(-1));
    EXPECT_FALSE(g_directInput.IsKeyDown(256));
    EXPECT_EQ(g_directInput.m_pads[0].result, 0u);
    EXPECT_EQ(g_directInput.m_pads[1].result, input::kPadNotConnected);

    Frame();  // frame 1
    EXPECT_EQ(g_directInput.m_mouse.x, 3);
    EXPECT_EQ(g_directInput.m_mouse.y, 4);
    // One wheel step in the script is 120 units here, so -1 becomes -120.
    EXPECT_EQ(g_directInput.m_mouse.wheel, -120);
    EXPECT_EQ(g_directInput.m_mouse.buttons[2], 0x80);
    // This is a reference, so after the next Frame it shows the new current and previous states
    // without being fetched again.
    const GamepadRecord& pad = g_directInput.m_pads[0];
    // A press: set in the current state, clear in the previous one.
    EXPECT_TRUE((pad.current.pad.buttons & input::PAD_A) && !(pad.previous.pad.buttons & input::PAD_A));

    Frame();  // frame 2
    EXPECT_FALSE(g_directInput.IsKeyDown(input::KEY_W));
    // Movement and wheel hold one frame's change and fall back to 0, while buttons keep their
    // state until a button_up.
    EXPECT_EQ(g_directInput.m_mouse.x, 0);
    EXPECT_EQ(g_directInput.m_mouse.wheel, 0);
    EXPECT_EQ(g_directInput.m_mouse.buttons[2], 0x80);  // still held
    EXPECT_TRUE((pad.current.pad.buttons & input::PAD_A) && (pad.previous.pad.buttons & input::PAD_A));
}

TEST_F(DirectInput, BackgroundFramesSeeNothingAndForegroundReadsAgain) {
    StartWithScript(
        "0 key_down SPACE\n"
        "0 button_down 0\n"
        "1 focus_lost\n"
        "1 mouse_move 9 9\n"
        "3 focus_gained\n"
        "4 key_down SPACE\n");
    Frame();
    EXPECT_TRUE(g_directInput.IsKeyDown(input::KEY_SPACE));
    EXPECT_EQ(g_directInput.m_mouse.buttons[0], 0x80);

    // A failed keyboard poll still uses up a script frame, so these two passes play frames 1 and
    // 2. The arrays must be cleared as well, or a key held when focus went would stay down.
    for (int frame = 1; frame <= 2; ++frame) {
        EXPECT_FALSE(g_directInput.PollKeyboard());
        EXPECT_FALSE(g_directInput.PollMouse());
        for (int key = 0; key < INPUT_KEY_COUNT; ++key) ASSERT_EQ(g_directInput.m_keys[key], 0) << key;
        EXPECT_EQ(g_directInput.m_mouse.x, 0);
        EXPECT_EQ(g_directInput.m_mouse.buttons[0], 0);
    }
    EXPECT_TRUE(g_directInput.PollKeyboard());  // frame 3: back without any message
    EXPECT_TRUE(g_directInput.PollMouse());
    EXPECT_FALSE(g_directInput.IsKeyDown(input::KEY_SPACE));  // released while away
    EXPECT_EQ(g_directInput.m_mouse.buttons[0], 0);
    // Frame 4 presses the key anew, which shows that input works fully again after the return.
    EXPECT_TRUE(g_directInput.PollKeyboard());
    EXPECT_TRUE(g_directInput.IsKeyDown(input::KEY_SPACE));
}

TEST_F(DirectInput, MissingDevicesAreReportedOnceNotEveryFrame) {
    // No window: the devices cannot be tied to it.
    EXPECT_FALSE(g_directInput.Init());
    for (int frame = 0; frame < 50; ++frame) {
        EXPECT_FALSE(g_directInput.PollKeyboard());
        EXPECT_FALSE(g_directInput.PollMouse());
        g_directInput.PollGamepads();
    }
    std::string log = ReadFile(m_log);
    // The counts cover the failed Init and 50 frames of polling. As this message itself holds
    // "Error!", the total of one below also means that the two "corrupt" messages are logged
    // without that word.
    EXPECT_EQ(CountOf(log, "CGameEngine::[Error! Unable to set keyboard cooperative level(2)!]"), 1);
    EXPECT_EQ(CountOf(log, "keyboard device is corrupt"), 1);
    EXPECT_EQ(CountOf(log, "mouse device is corrupt"), 1);
    EXPECT_EQ(CountOf(log, "Error!"), 1);  // one error box in all
    for (const GamepadRecord& pad : g_directInput.m_pads) EXPECT_EQ(pad.result, input::kPadNotConnected);
}

TEST_F(DirectInput, CursorMovesThroughTheWindow) {
    StartWithScript("");
    g_directInput.SetCursorPosition(123, 45);
    int x = 0, y = 0;
    // The position is read back from the window and not from the input object, which shows that
    // the call reached the window with its coordinates unchanged.
    g_windowsInterface.GetWindow()->GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}
