/*
 * Owns the program's window, sizes it from the resolution table and sorts its messages into
 * console, GUI and chat input. PeekAppMessage stores a message in m_msg, and DispatchAppMessage
 * passes that stored message to WndProc. Window sizing and cursor clamping both go through
 * GetResolution, which follows the engine's current resolution index. CreateAppWindow has to come
 * first; without a window the calls that need one do nothing.
 */
#include "devices/game_window.h"

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"

CWindowsInterface g_windowsInterface;

namespace {

// The rows the resolution table holds before the display modes are enumerated.
const int32_t kDefaultResolutions[][2] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200},
};

// The window's frame around the client area in windowed mode (borders and caption).
constexpr int32_t kFrameExtraWidth = 2 * os::kFrameBorder;
// The caption sits above the client area and one border below it, while the width counts a border
// on each side.
constexpr int32_t kFrameExtraHeight = os::kFrameCaption + os::kFrameBorder;

// Typed text is kept as narrow characters; a character that does not fit in
// one byte cannot be stored and is dropped rather than cut to another character.
constexpr uint64_t kLargestCharacter = 255;

}  // namespace

bool CWindowsInterface::CreateAppWindow(int32_t width, int32_t height) {
    WriteLog("CWindowsInterface::[Creating window @(%d, %d) x(%d, %d)]", 0, 0, width, height);
    // A second call keeps the existing window and its size, whatever size is asked for, and still
    // reports success. A window object whose Create failed does not count as existing and is
    // replaced below.
    if (m_window && m_window->IsCreated()) {
        WriteLog("CWindowsInterface::[The window already exists]");
        return true;
    }
    m_window = os::MakeWindow();
    bool windowed = g_engineCore.m_windowed == 1;
    if (!m_window->Create(WINDOW_TITLE, 0, 0, width, height,
                          windowed ? os::WindowStyle::Framed : os::WindowStyle::Popup)) {
        ReportError("Unable to create the window!");
        return false;
    }
    // A full-screen pop-up is not shown here; it waits for ShowAppWindow.
    if (windowed) m_window->Show();
    m_window->ShowCursor(true);
    return true;
}

void CWindowsInterface::ShowAppWindow() {
    if (m_window) m_window->Show();
}

bool CWindowsInterface::PeekAppMessage() { return m_window && m_window->PeekMessage(&m_msg); }

void CWindowsInterface::DispatchAppMessage() { WndProc(m_msg); }

void CWindowsInterface::GetCursorPosition(int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    if (!m_window) return;
    int screenX = 0, screenY = 0;
    m_window->GetCursorScreenPosition(&screenX, &screenY);
    // In full screen the window starts at the screen's origin, so screen coordinates already are
    // client coordinates.
    if (g_engineCore.m_windowed == 0) {
        *x = screenX;
        *y = screenY;
        return;
    }
    os::Rect frame = m_window->GetFrameRect();
    int32_t width = 0, height = 0;
    GetResolution(&width, &height);
    // Takes off the window's position and its frame. With the window's left edge at 100, a border
    // of 4 and the cursor at 450, the client x is 346. The clamp below lets the result equal the
    // full width or height.
    int32_t clientX = screenX - frame.left - os::kFrameBorder;
    int32_t clientY = screenY - frame.top - os::kFrameCaption;
    *x = clientX <= 0 ? 0 : (clientX >= width ? width : clientX);
    *y = clientY <= 0 ? 0 : (clientY >= height ? height : clientY);
}

int64_t CWindowsInterface::WndProc(const os::Message& message) {
    CConsole* console = &g_engineCore.m_console;
    switch (message.code) {
        case os::MESSAGE_CREATE:
            return 0;
        case os::MESSAGE_DESTROY:
            if (m_window) m_window->PostQuit(0);
            return 0;
        case os::MESSAGE_SIZE: {
            int32_t width = 0, height = 0;
            GetResolution(&width, &height);
            // The table holds client sizes, so a framed window is made larger by its frame. The
            // size carried by the message itself is not used.
            if (g_engineCore.m_windowed == 1) {
                width += kFrameExtraWidth;
                height += kFrameExtraHeight;
            }
            if (m_window) m_window->SetFrameRect(0, 0, width, height, false, true);
            return 0;
        }
        case os::MESSAGE_KEYDOWN: {
            int virtualKey = static_cast<int>(message.wParam & 0xFF);
            // An open console does not keep the key to itself: the GUI's route receives the same
            // key-down.
            if (console->IsOpen() == 1) ConsoleKeyDown(console, virtualKey);
            if (m_routes.guiKeyDown) m_routes.guiKeyDown(virtualKey);
            return 0;
        }
        case os::MESSAGE_CHAR: {
            if (message.wParam == 0 || message.wParam > kLargestCharacter) return 0;
            int character = static_cast<int>(message.wParam);
            // Unlike key-downs, a character has a single receiver: the open console first, then
            // the open chat line, then the GUI. While the chat line is open and a text field has
            // the focus, neither the chat nor the GUI text route is called.
            if (console->IsOpen() == 1) {
                ConsoleKey(console, character);
            } else if (m_routes.chatLineOpen && m_routes.chatLineOpen() == 1) {
                bool focused = m_routes.textFieldFocused && m_routes.textFieldFocused() != 0;
                if (!focused && m_routes.chatChar) m_routes.chatChar(character);
            } else if (m_routes.guiTextChar) {
                m_routes.guiTextChar(character);
            }
            return 0;
        }
        case MESSAGE_GRAPH_NOTIFY:
            ConsolePrint(console, "WM_GRAPHNOTIFY received");
            return 0;
        default:
            // Messages not handled above get the window's own default processing.
            return m_window ? m_window->DefaultProcessing(message) : 0;
    }
}

void CWindowsInterface::ShowSystemCursor(bool show) {
    if (m_window) m_window->ShowCursor(show);
}

void CWindowsInterface::SetCursorScreenPosition(int32_t x, int32_t y) {
    if (m_window) m_window->WarpCursor(x, y);
}

// Destroys the window object. The methods test the pointer, so calls made after this find no
// window and do nothing.
void CWindowsInterface::Release() { m_window.reset(); }

// Stores the pointer without copying the rows, so the table has to outlive its use here, and later
// changes to it are seen at once. Null rows bring the default table back.
void CWindowsInterface::AttachResolutionTable(const int32_t (*rows)[2], int32_t count) {
    m_resolutions = rows;
    m_resolutionCount = rows ? count : 0;
}

void CWindowsInterface::GetResolution(int32_t* width, int32_t* height) const {
    const int32_t(*rows)[2] = m_resolutions ? m_resolutions : kDefaultResolutions;
    // The count has to come from the same table as the rows, or an index could pass the test for
    // one and read past the end of the other. An attached table needs at least one row, since row
    // 0 is the fallback.
    int32_t count = m_resolutions ? m_resolutionCount
                                  : static_cast<int32_t>(sizeof(kDefaultResolutions) / sizeof(kDefaultResolutions[0]));
    int32_t index = g_engineCore.m_resIndex;
    if (index < 0 || index >= count) {
        // An index past the table (a bad gv_resolution) reads the first row.
        index = 0;
    }
    *width = rows[index][0];
    *height = rows[index][1];
}
