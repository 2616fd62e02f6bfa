/*
 * Drives the application window's message handling on a headless window and checks what reaches
 * the console, the chat line and the GUI. Some tests pass a message straight to WndProc, others
 * post it and run the peek and dispatch loop as the game does. The window interface and the engine
 * are global and outlive a test, so the fixture sets the state the tests rely on beforehand and
 * releases the window and its routes afterwards. The routes record their calls in a global log
 * that the tests compare.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "devices/game_window.h"
#include "engine/engine_fixture.h"
#include "game/game_engine.h"
#include "platform/os/window.h"

namespace {

// Records where the window procedure sends keys and characters.
struct RouteLog {
    std::vector<std::string> calls;
    // The recording routes report these two flags as the chat and text field state, so a test
    // changes that state by writing here.
    uint8_t chatOpen = 0;
    uint8_t fieldFocused = 0;
};
// Global because the route lambdas capture nothing and have no other place to leave their results.
RouteLog g_routes;

void Record(const char* route, int code) { g_routes.calls.push_back(std::string(route) + ":" + std::to_string(code)); }

WindowInputRoutes RecordingRoutes() {
    WindowInputRoutes routes{};
    routes.guiKeyDown = [](int key) { Record("guiKeyDown", key); };
    routes.chatChar = [](int c) { Record("chatChar", c); };
    routes.guiTextChar = [](int c) { Record("guiTextChar", c); };
    routes.chatLineOpen = []() { return g_routes.chatOpen; };
    routes.textFieldFocused = []() { return g_routes.fieldFocused; };
    return routes;
}

}  // namespace

class WindowProcedure : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        setenv("BX_DISPLAY", "headless", 1);
        // Removed so that a value from the calling environment does not carry over into the tests.
        unsetenv("BX_INPUT_SCRIPT");
        g_routes = RouteLog{};
        g_engine.m_windowed = 1;
        g_engine.m_resIndex = 0;
    }
    void TearDown() override {
        // The window is released before the base fixture tears down, and the routes are cleared so
        // that later tests do not call the recorders by accident.
        g_windowsInterface.Release();
        g_windowsInterface.m_routes = WindowInputRoutes{};
        EngineFixture::TearDown();
    }
    // Leaves the messages of creation in the queue. A test that needs them handled, above all the
    // size message, has to call Pump itself.
    void Create() {
        ASSERT_TRUE(g_windowsInterface.CreateAppWindow(640, 480));
        g_windowsInterface.m_routes = RecordingRoutes();
    }
    // Runs the main loop's message half until no message waits.
    void Pump() {
        while (g_windowsInterface.PeekAppMessage()) g_windowsInterface.DispatchAppMessage();
    }
    void ClientSize(int* width, int* height) { g_windowsInterface.GetWindow()->GetClientSize(width, height); }
};

TEST_F(WindowProcedure, CreationLogsAndShowsOnlyAWindowedWindow) {
    // Logging starts before the window is created, because the line looked for is written during
    // creation.
    std::string log = StartFileLog();
    Create();
    EXPECT_NE(ReadFile(log).find("CWindowsInterface::[Creating window @(0, 0) x(640, 480)]"), std::string::npos);
    EXPECT_TRUE(g_windowsInterface.GetWindow()->IsVisible());
    EXPECT_EQ(g_windowsInterface.GetWindow()->GetStyle(), os::WindowStyle::Framed);
    g_windowsInterface.Release();

    // The mode is read when the window is created, so the old window is released first. A full
    // screen window comes up as a hidden pop-up and waits for ShowAppWindow.
    g_engine.m_windowed = 0;
    Create();
    EXPECT_FALSE(g_windowsInterface.GetWindow()->IsVisible());
    EXPECT_EQ(g_windowsInterface.GetWindow()->GetStyle(), os::WindowStyle::Popup);
    g_windowsInterface.ShowAppWindow();
    EXPECT_TRUE(g_windowsInterface.GetWindow()->IsVisible());
}

TEST_F(WindowProcedure, SizeMessagesFitTheClientToTheResolution) {
    struct {
        uint8_t windowed;
        // The client should equal the chosen resolution, and a framed window adds 8 to the width
        // and 27 to the height: row 2 is 1024 x 768, so its frame is 1032 x 795.
        int32_t resIndex;
        int frameWidth, frameHeight, clientWidth, clientHeight;
    } cases[] = {
        {1, 0, 648, 507, 640, 480},     {1, 2, 1032, 795, 1024, 768},
        {0, 0, 640, 480, 640, 480},                                   // full screen: exactly the resolution
        {0, 5, 1600, 1200, 1600, 1200}, {1, 99, 648, 507, 640, 480},  // an index past the table reads the first row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "windowed " << int(c.windowed) << " row " << c.resIndex);
        g_engine.m_windowed = c.windowed;
        g_engine.m_resIndex = 0;
        Create();
        // The row changes after creation and before the messages are handled, so the expected size
        // can only come from the handling of the size message.
        g_engine.m_resIndex = c.resIndex;
        Pump();  // the size message of creation
        os::Rect frame = g_windowsInterface.GetWindow()->GetFrameRect();
        EXPECT_EQ(frame.right - frame.left, c.frameWidth);
        EXPECT_EQ(frame.bottom - frame.top, c.frameHeight);
        int width = 0, height = 0;
        ClientSize(&width, &height);
        EXPECT_EQ(width, c.clientWidth);
        EXPECT_EQ(height, c.clientHeight);
        // Fitting the frame can itself post a size message. Handling that one must change nothing,
        // or Pump would never run dry.
        EXPECT_FALSE(g_windowsInterface.PeekAppMessage());  // settled: no further size message
        g_windowsInterface.Release();
    }
}

TEST_F(WindowProcedure, KeysAndCharactersFollowTheConsoleAndChatState) {
    // consoleInput: the console's input line afterwards (it starts as "ab" with
    // "last" as the previously executed line).
    struct {
        uint8_t consoleOpen, chatOpen, fieldFocused;
        uint32_t code;
        // Character values are UTF-16 units. 0xE9 fits into a byte and has to arrive as 233, not
        // as a negative number. 0x141 must be dropped: cut down to a byte it would turn into 0x41,
        // the letter A.
        uint64_t wParam;
        const char* consoleInput;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 0, 0, os::MESSAGE_KEYDOWN, 38, "last", {"guiKeyDown:38"}},  // Up recalls, the GUI sees it too
        {0, 0, 0, os::MESSAGE_KEYDOWN, 38, "ab", {"guiKeyDown:38"}},
        {1, 1, 1, os::MESSAGE_CHAR, 'c', "abc", {}},  // the console takes typed characters alone
        {1, 0, 0, os::MESSAGE_CHAR, 8, "a", {}},
        {0, 1, 0, os::MESSAGE_CHAR, 'c', "ab", {"chatChar:99"}},
        {0, 1, 1, os::MESSAGE_CHAR, 'c', "ab", {}},  // a focused text field drops chat characters
        {0, 0, 1, os::MESSAGE_CHAR, 'c', "ab", {"guiTextChar:99"}},
        {0, 0, 0, os::MESSAGE_CHAR, 13, "ab", {"guiTextChar:13"}},
        {0, 0, 0, os::MESSAGE_CHAR, 0xE9, "ab", {"guiTextChar:233"}},
        {1, 0, 0, os::MESSAGE_CHAR, 0x20AC, "ab", {}},  // does not fit a narrow character
        {0, 0, 0, os::MESSAGE_CHAR, 0x141, "ab", {}},
        {0, 0, 0, os::MESSAGE_CHAR, 0, "ab", {}},
        {1, 0, 0, os::MESSAGE_KEYUP, 38, "ab", {}},
    };
    Create();
    // The rows fix who gets a character: an open console first, then an open chat line, then the
    // GUI, and just one of them. With the chat open and a text field focused, nobody gets it.
    // Key-down differs, since the GUI receives it even when the console has used it.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.code << " " << c.wParam << " console " << int(c.consoleOpen)
                                        << " chat " << int(c.chatOpen));
        g_routes.calls.clear();
        CConsole& console = g_engine.m_console;
        // The rows before may have changed the input line, so each row starts over. The reset
        // comes before the text, length and previous line are filled in.
        console.Reset();
        std::snprintf(console.m_input, sizeof(console.m_input), "ab");
        console.m_inputLength = 2;
        std::snprintf(console.m_previous, sizeof(console.m_previous), "last");
        console.m_open = c.consoleOpen;
        g_routes.chatOpen = c.chatOpen;
        g_routes.fieldFocused = c.fieldFocused;
        EXPECT_EQ(g_windowsInterface.WndProc(os::Message{c.code, c.wParam, 0}), 0);
        EXPECT_EQ(g_routes.calls, c.expected);
        // Compares only the first m_inputLength characters, so the length is tested together with
        // the text: after Backspace it must be 1.
        EXPECT_EQ(std::string(console.m_input, console.m_inputLength), c.consoleInput);
    }
}

TEST_F(WindowProcedure, MissingRoutesAreSkipped) {
    // Creates the window directly instead of through Create(), so no recorders are installed and
    // the routes stay empty. Each message must then return 0 instead of calling an empty route.
    ASSERT_TRUE(g_windowsInterface.CreateAppWindow(640, 480));
    g_engine.m_console.m_open = 1;
    EXPECT_EQ(g_windowsInterface.WndProc(os::Message{os::MESSAGE_KEYDOWN, 38, 0}), 0);
    EXPECT_EQ(g_windowsInterface.WndProc(os::Message{os::MESSAGE_CHAR, 'x', 0}), 0);
    g_engine.m_console.m_open = 0;
    EXPECT_EQ(g_windowsInterface.WndProc(os::Message{os::MESSAGE_CHAR, 'x', 0}), 0);
}

TEST_F(WindowProcedure, ClosingTheWindowEndsTheLoopWithExitCodeZero) {
    Create();
    Pump();
    g_windowsInterface.GetWindow()->PostMessage(os::Message{os::MESSAGE_CLOSE, 0, 0});
    bool quit = false;
    // The close needs several passes, since destroying the window posts further messages ahead of
    // the quit message. The limit of ten ends the test with a failure if the quit message does not
    // come.
    for (int pass = 0; pass < 10 && !quit; ++pass) {
        if (!g_windowsInterface.PeekAppMessage()) continue;
        g_windowsInterface.DispatchAppMessage();
        // Read after the dispatch, so m_msg must still hold the message just handled. The exit
        // code is taken from it below.
        quit = g_windowsInterface.m_msg.code == 18;
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(g_windowsInterface.m_msg.wParam, 0u);
    EXPECT_FALSE(g_windowsInterface.GetWindow()->IsCreated());
}

TEST_F(WindowProcedure, GraphNotificationPrintsToTheConsole) {
    Create();
    g_engine.m_logging = 1;
    g_windowsInterface.WndProc(os::Message{MESSAGE_GRAPH_NOTIFY, 0, 0});
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "WM_GRAPHNOTIFY received");
}

TEST_F(WindowProcedure, CursorPositionIsClampedOnlyInAWindow) {
    struct {
        uint8_t windowed;
        // Results are held within 0 to 640 and 0 to 480 with both ends included, so 700, 900
        // becomes 640, 480 and not 639, 479.
        int screenX, screenY;  // relative to the client's top-left corner
        int32_t x, y;
    } cases[] = {
        {1, 10, 20, 10, 20},     {1, -3, -20, 0, 0},  // over the left border and the caption
        {1, 0, 0, 0, 0},         {1, 639, 479, 639, 479},
        {1, 700, 900, 640, 480},  // beyond the right and bottom edges: the limit itself
        {1, 640, 480, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenX << "," << c.screenY);
        g_engine.m_windowed = c.windowed;
        Create();
        // Handles the size message first, so that the client has the full resolution before
        // positions are measured against it.
        Pump();
        os::Window* window = g_windowsInterface.GetWindow();
        int x = c.screenX, y = c.screenY;
        // The table is relative to the client, but WarpCursor takes screen coordinates.
        window->ClientToScreen(&x, &y);
        window->WarpCursor(x, y);
        // Starting from -1 exposes an output that was not written, since 0 is an expected result
        // in several rows.
        int32_t clientX = -1, clientY = -1;
        g_windowsInterface.GetCursorPosition(&clientX, &clientY);
        EXPECT_EQ(clientX, c.x);
        EXPECT_EQ(clientY, c.y);
        g_windowsInterface.Release();
    }

    // Full screen: the raw screen position, unclamped.
    g_engine.m_windowed = 0;
    Create();
    // Neither limits nor a client offset apply here, so the values come back exactly as they were
    // set.
    g_windowsInterface.SetCursorScreenPosition(-7, 5000);
    int32_t x = 0, y = 0;
    g_windowsInterface.GetCursorPosition(&x, &y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 5000);
}

TEST_F(WindowProcedure, AnAttachedResolutionTableIsRead) {
    const int32_t rows[3][2] = {{800, 600}, {1920, 1080}, {0, 0}};
    g_windowsInterface.AttachResolutionTable(rows, 3);
    g_engine.m_resIndex = 1;
    int32_t width = 0, height = 0;
    g_windowsInterface.GetResolution(&width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // Three rows allow indexes 0 to 2, so 3 is the first one past the end and falls back to row 0,
    // which is 800 wide.
    g_engine.m_resIndex = 3;
    g_windowsInterface.GetResolution(&width, &height);
    EXPECT_EQ(width, 800);
    // Detaching brings back the built-in table, whose first row is 640 wide. It also keeps the
    // global interface from being left with this test's local array.
    g_windowsInterface.AttachResolutionTable(nullptr, 0);
    g_engine.m_resIndex = 0;
    g_windowsInterface.GetResolution(&width, &height);
    EXPECT_EQ(width, 640);
}
