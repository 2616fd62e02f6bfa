// The program's one top-level window and its message pump.
//
// Backends: an SDL2 window made for OpenGL 3.3 core (the drawing layer creates
// its context on NativeHandle()), and a headless window that keeps the same
// state in memory for offscreen and fully headless runs. MakeWindow() picks one
// from BX_DISPLAY: "window" (default) the SDL window; "offscreen" and
// "headless" the headless window.
//
// Geometry: a framed window is laid out as the game's arithmetic expects, with
// a frame of kFrameBorder pixels on the left, right and bottom and kFrameCaption
// pixels on top around the client area, whatever the window manager draws. A
// pop-up window has no frame. Screen coordinates are desktop pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/os/events.h"

namespace os {

constexpr int kFrameBorder = 4;
constexpr int kFrameCaption = 23;

struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

struct DisplayMode {
    int width;
    int height;
    int refreshRate;  // Hz, 0 when unknown
    int bitsPerPixel;
};

enum class WindowStyle {
    Framed,      // caption, borders, system menu, minimise box
    Popup,       // no frame
    Fullscreen,  // no frame, the display switched to the client size
};

class Window {
public:
    virtual ~Window() = default;

    // Creates the window hidden, its frame's top-left at (x, y) and its whole
    // frame width × height. Logs and returns false on failure.
    virtual bool Create(const char* title, int x, int y, int width, int height, WindowStyle style) = 0;
    virtual bool IsCreated() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual void SetStyle(WindowStyle style) = 0;
    virtual WindowStyle GetStyle() const = 0;

    // Client area size in pixels.
    virtual void GetClientSize(int* width, int* height) const = 0;
    // The whole frame in screen coordinates.
    virtual Rect GetFrameRect() const = 0;
    // Sizes the whole frame to width × height; moves its top-left to (x, y)
    // only when move is set; keeps it above other windows when topMost is set.
    // A change of client size posts MESSAGE_SIZE.
    virtual void SetFrameRect(int x, int y, int width, int height, bool move, bool topMost) = 0;
    // Client point to screen point.
    virtual void ClientToScreen(int* x, int* y) const = 0;
    virtual bool HasFocus() const = 0;

    // Cursor: visibility, confinement to a client rectangle (null frees it),
    // the pointer's screen position and moving it to a screen point.
    virtual void ShowCursor(bool show) = 0;
    virtual void ClipCursor(const Rect* clientRect) = 0;
    virtual void GetCursorScreenPosition(int* x, int* y) const = 0;
    virtual void WarpCursor(int x, int y) = 0;

    // Display modes of the main display, at most maxModes of them; returns the count.
    virtual int GetDisplayModes(DisplayMode* modes, int maxModes) const = 0;
    virtual DisplayMode GetDesktopMode() const = 0;

    // SDL_Window* of the SDL backend, null for the headless window.
    virtual void* NativeHandle() const = 0;

    // Takes the next waiting message, if any; never blocks.
    virtual bool PeekMessage(Message* out) = 0;
    // Adds a message to the end of the queue.
    virtual bool PostMessage(const Message& message) = 0;
    void PostQuit(int exitCode) { PostMessage(Message{MESSAGE_QUIT, static_cast<uint64_t>(exitCode), 0}); }
    // What the desktop does with a message the program does not handle: a close
    // request destroys the window (hiding it and posting MESSAGE_DESTROY).
    virtual int64_t DefaultProcessing(const Message& message) = 0;
};

// The frame around a client rectangle and back (both in screen coordinates).
Rect FrameFromClient(const Rect& client, WindowStyle style);
Rect ClientFromFrame(const Rect& frame, WindowStyle style);
// The client rectangle after sizing the frame `current` to width × height and,
// when move is set, moving its top-left to (x, y). False (and a logged refusal)
// for a size that is not positive.
bool PlaceFrame(const Rect& current, WindowStyle style, int x, int y, int width, int height, bool move, Rect* client);

// The backend chosen by BX_DISPLAY; not yet created.
std::unique_ptr<Window> MakeWindow();
std::unique_ptr<Window> MakeSdlWindow();
std::unique_ptr<Window> MakeHeadlessWindow();

}  // namespace os
