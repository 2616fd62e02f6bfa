// The program's one top-level window and its message handling: created at
// start-up, shown when start-up is done; the main loop takes one waiting
// message per pass and dispatches it to WndProc, which hands keys and
// characters to the console, the GUI and the chat line and keeps the window
// sized to the current resolution.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/os/events.h"
#include "platform/os/window.h"

constexpr const char* WINDOW_CLASS_NAME = "_BrontaxOnline";
constexpr const char* WINDOW_TITLE = "Brontax Online";
// The video graph's notification, posted to the window as an application message.
constexpr uint32_t MESSAGE_GRAPH_NOTIFY = os::MESSAGE_APP + 1;
constexpr int RESOLUTION_TABLE_ROWS = 32;

// Where the window procedure hands keys and characters that are not the
// console's. The GUI's and the chat line's input belong to the GUI module, which
// fills these in when it starts; a route left empty is skipped.
struct WindowInputRoutes {
    void (*guiKeyDown)(int virtualKey);  // every key-down
    void (*chatChar)(int character);     // chat line open, no text field focused
    void (*guiTextChar)(int character);  // console and chat line closed
    uint8_t (*chatLineOpen)();           // 1 while the chat line is open
    uint8_t (*textFieldFocused)();       // 1 while a GUI text field has the focus
};

class CWindowsInterface {
public:
    // Creates the window at (0, 0) with the given frame size (windowed: framed and
    // visible at once; full screen: a pop-up) on the backend BX_DISPLAY picks.
    bool CreateAppWindow(int32_t width, int32_t height);
    void ShowAppWindow();
    // Takes the next waiting message into m_msg; true when one was taken.
    bool PeekAppMessage();
    // Hands m_msg to the window procedure.
    void DispatchAppMessage();
    // The cursor in client coordinates (windowed: clamped to the resolution).
    void GetCursorPosition(int32_t* x, int32_t* y);
    int64_t WndProc(const os::Message& message);

    void ShowSystemCursor(bool show);
    // Moves the system cursor to a screen point.
    void SetCursorScreenPosition(int32_t x, int32_t y);
    void CopyMessage(os::Message* out) const { *out = m_msg; }
    os::Window* GetWindow() const { return m_window.get(); }
    // Closes the window for good (the exit-time release).
    void Release();

    // The resolution table (rows of width, height) that sizing and the cursor
    // read; the display code attaches its own. Until then the six default rows.
    void AttachResolutionTable(const int32_t (*rows)[2], int32_t count);
    void GetResolution(int32_t* width, int32_t* height) const;

    WindowInputRoutes m_routes{};
    os::Message m_msg{};

private:
    std::unique_ptr<os::Window> m_window;
    const int32_t (*m_resolutions)[2] = nullptr;
    int32_t m_resolutionCount = 0;
};

// The engine's window. It stands beside the engine object until the object
// holds it by value.
extern CWindowsInterface g_windowsInterface;
