/*
 * Checks the SDL window and the input devices built on it, using the machine's display or SDL's
 * offscreen driver. The fixture makes a new window for each test and skips the test if creation
 * fails. Tests post and await messages through that window's queue, which moves only as
 * PeekMessage drains it. The last test needs no window and checks that input made without one
 * reports no devices.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/input/input.h"
#include "platform/os/window.h"

using namespace os;

namespace {

// A variable that is set but empty counts as no display.
bool HaveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Pumps until a message with the code arrives or the pump runs dry many times over.
bool WaitFor(Window& window, uint32_t code, Message* found) {
    // Messages with other codes are taken off the queue and lost, so a test waiting for two codes
    // must ask in the order they arrive. After 2000 tries without a sleep the wait gives up and
    // leaves `found` untouched.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        Message message;
        while (window.PeekMessage(&message)) {
            if (message.code == code) {
                *found = message;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class WindowSdl : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display SDL's offscreen video driver stands in (EGL, no screen).
        if (!HaveDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        m_window = MakeSdlWindow();
        if (!m_window->Create("Brontax Online", 0, 0, 648, 507, WindowStyle::Framed)) {
            GTEST_SKIP() << (HaveDisplay() ? "the display refused an OpenGL window"
                                           : "no display, and SDL's offscreen driver made no OpenGL window");
        }
    }
    std::unique_ptr<Window> m_window;
};

TEST_F(WindowSdl, OpensAnOpenGlWindowWithTheAskedClientSize) {
    EXPECT_NE(m_window->NativeHandle(), nullptr);
    int width = 0, height = 0;
    // The 648 x 507 asked for includes the frame, which takes 8 across and 27 down.
    m_window->GetClientSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    Message size;
    ASSERT_TRUE(WaitFor(*m_window, MESSAGE_SIZE, &size));
    EXPECT_EQ(PointParamX(size.lParam), 640);
    EXPECT_EQ(PointParamY(size.lParam), 480);

    m_window->Show();
    EXPECT_TRUE(m_window->IsVisible());
    m_window->SetTitle("Renamed");
    DisplayMode modes[64];
    EXPECT_GT(m_window->GetDisplayModes(modes, 64), 0);
    EXPECT_GT(m_window->GetDesktopMode().width, 0);
}

TEST_F(WindowSdl, CloseHidesTheWindowAndPostsDestroy) {
    m_window->Show();
    m_window->PostMessage(Message{MESSAGE_CLOSE, 0, 0});
    Message close;
    ASSERT_TRUE(WaitFor(*m_window, MESSAGE_CLOSE, &close));
    m_window->DefaultProcessing(close);
    EXPECT_FALSE(m_window->IsCreated());
    EXPECT_NE(m_window->NativeHandle(), nullptr);  // still there for the drawing layer
    Message destroy;
    EXPECT_TRUE(WaitFor(*m_window, MESSAGE_DESTROY, &destroy));
}

TEST_F(WindowSdl, InputDevicesReadTheWindow) {
    m_window->Show();
    auto devices = input::MakeSdlInputDevices(m_window.get());
    EXPECT_TRUE(devices->HasKeyboard());
    EXPECT_TRUE(devices->HasMouse());
    uint8_t keys[input::kKeyCount];
    input::ReadResult result = devices->ReadKeyboard(keys);
    EXPECT_NE(result, input::ReadResult::NoDevice);
    // The array starts uninitialised, so zeros mean ReadKeyboard filled it whatever result it
    // gave. A key held during the run fails this.
    for (int i = 0; i < input::kKeyCount; ++i) ASSERT_EQ(keys[i], 0) << i;
    input::PadReading pad;
    EXPECT_EQ(devices->ReadPad(0, &pad), input::kPadNotConnected);
}

TEST(WindowSdlWithoutWindow, InputHasNoDevices) {
    auto devices = input::MakeSdlInputDevices(nullptr);
    EXPECT_FALSE(devices->HasKeyboard());
    uint8_t keys[input::kKeyCount];
    EXPECT_EQ(devices->ReadKeyboard(keys), input::ReadResult::NoDevice);
    input::MouseState mouse;
    EXPECT_EQ(devices->ReadMouse(&mouse), input::ReadResult::NoDevice);
    EXPECT_FALSE(devices->Acquire());
}
