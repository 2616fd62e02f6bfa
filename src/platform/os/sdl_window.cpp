// The desktop window: an SDL2 window made for an OpenGL 3.3 core context, which
// the drawing layer creates on NativeHandle().
#include <SDL.h>

#include <cstdint>

#include "platform/os/events_sdl.h"
#include "platform/os/log_sink.h"
#include "platform/os/sdl_message_box.h"
#include "platform/os/window.h"

namespace os {

namespace {

// Adapts one SDL window to the Window interface. SDL events are translated into a message queue
// that also takes posted messages, and PeekMessage hands both out from there. SDL video starts on
// first need, which may be a display mode query before any window exists. SDL places and sizes the
// client area, while callers give frame rectangles, so PlaceFrame and FrameFromClient convert
// between the two. Closing hides the window and marks it closed; the destructor frees it.
class SdlWindow final : public Window {
public:
    ~SdlWindow() override {
        if (m_window) {
            // The presenter holds this window as its parent, so it is removed before the window is
            // destroyed. Video shuts down last, and has its own flag because it can run without a
            // window.
            InstallSdlMessageBoxes(nullptr);
            SDL_DestroyWindow(m_window);
        }
        if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create(const char* title, int x, int y, int width, int height, WindowStyle style) override {
        if (m_window) {
            Log("SdlWindow: the window already exists");
            return false;
        }
        Rect client;
        // The geometry is worked out before video starts, so a refused placement leaves SDL
        // untouched.
        if (!PlaceFrame(Rect{0, 0, 0, 0}, style, x, y, width, height, true, &client)) return false;
        if (!StartVideo()) return false;
        // SDL reads these attributes while creating the window, so they must be set before
        // SDL_CreateWindow; setting them later would not change this window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

        // The window starts hidden and appears when Show() is called.
        uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | StyleFlags(style);
        m_window = SDL_CreateWindow(title ? title : "", client.left, client.top, client.right - client.left,
                                    client.bottom - client.top, flags);
        if (!m_window) {
            Log("SdlWindow: unable to create the window: %s", SDL_GetError());
            return false;
        }
        m_style = style;
        m_windowId = SDL_GetWindowID(m_window);
        SDL_StartTextInput();
        InstallSdlMessageBoxes(m_window);
        // Queues the starting client size, so the program learns it through the same message as a
        // later resize.
        m_queue.Post(MESSAGE_SIZE, 0, MakePointParam(client.right - client.left, client.bottom - client.top));
        return true;
    }
    // After a close m_window is still set, so both conditions are needed. Create() tests m_window
    // alone and therefore refuses to reuse a closed window.
    bool IsCreated() const override { return m_window != nullptr && !m_closed; }

    void Show() override {
        if (!IsCreated()) return;
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
    void Hide() override {
        if (m_window) SDL_HideWindow(m_window);
    }
    bool IsVisible() const override { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    void SetTitle(const char* title) override {
        if (m_window) SDL_SetWindowTitle(m_window, title ? title : "");
    }
    void SetStyle(WindowStyle style) override {
        if (!m_window || style == m_style) return;
        if (style == WindowStyle::Fullscreen) {
            int width = 0, height = 0;
            GetClientSize(&width, &height);
            // Asks for a mode of the current client size; zero for format and refresh rate leaves
            // those to SDL. If no mode fits, the window's display mode stays as it was.
            SDL_DisplayMode wanted = {0, width, height, 0, nullptr};
            SDL_DisplayMode closest;
            int display = SDL_GetWindowDisplayIndex(m_window);
            if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
                SDL_SetWindowDisplayMode(m_window, &closest);
            }
            if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0) {
                Log("SdlWindow: unable to switch to full screen: %s", SDL_GetError());
                // m_style keeps its old value, so asking for full screen again makes another
                // attempt instead of returning early.
                return;
            }
        } else {
            // Full screen is left before the border and resizing are set, so those apply to an
            // ordinary window.
            if (m_style == WindowStyle::Fullscreen) SDL_SetWindowFullscreen(m_window, 0);
            SDL_SetWindowBordered(m_window, style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowResizable(m_window, style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE);
        }
        m_style = style;
    }
    WindowStyle GetStyle() const override { return m_style; }

    void GetClientSize(int* width, int* height) const override {
        *width = 0;
        *height = 0;
        if (m_window) SDL_GetWindowSize(m_window, width, height);
    }
    Rect GetFrameRect() const override { return FrameFromClient(ClientRect(), m_style); }
    void SetFrameRect(int x, int y, int width, int height, bool move, bool topMost) override {
        Rect client;
        if (!m_window || !PlaceFrame(GetFrameRect(), m_style, x, y, width, height, move, &client)) return;
        int oldWidth = 0, oldHeight = 0;
        SDL_GetWindowSize(m_window, &oldWidth, &oldHeight);
        // A plain move makes no size request, as the size is set just when it differs. Without
        // `move` the position is left alone, but the topmost state is applied either way.
        if (client.right - client.left != oldWidth || client.bottom - client.top != oldHeight) {
            SDL_SetWindowSize(m_window, client.right - client.left, client.bottom - client.top);
        }
        if (move) SDL_SetWindowPosition(m_window, client.left, client.top);
        SDL_SetWindowAlwaysOnTop(m_window, topMost ? SDL_TRUE : SDL_FALSE);
    }
    void ClientToScreen(int* x, int* y) const override {
        Rect client = ClientRect();
        *x += client.left;
        *y += client.top;
    }
    bool HasFocus() const override { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    void ClipCursor(const Rect* clientRect) override {
        if (!m_window) return;
        if (!clientRect) {
            SDL_SetWindowMouseRect(m_window, nullptr);
            return;
        }
        // SDL wants a width and height where Rect holds edges: left 10 and right 110 become x 10
        // and width 100.
        SDL_Rect rect = {clientRect->left, clientRect->top, clientRect->right - clientRect->left,
                         clientRect->bottom - clientRect->top};
        if (SDL_SetWindowMouseRect(m_window, &rect) != 0) {
            Log("SdlWindow: unable to confine the cursor: %s", SDL_GetError());
        }
    }
    void GetCursorScreenPosition(int* x, int* y) const override {
        *x = 0;
        *y = 0;
        if (m_videoStarted) SDL_GetGlobalMouseState(x, y);
    }
    void WarpCursor(int x, int y) override {
        if (!m_window) return;
        // Take in what happened before the jump, so mouse tracking sees it first.
        SDL_PumpEvents();
        SDL_WarpMouseGlobal(x, y);
        Rect client = ClientRect();
        SDL_Event marker = {};
        marker.type = SdlCursorWarpEventType();
        marker.user.windowID = m_windowId;
        // The marker carries the new position in client coordinates: screen x 500 with the client
        // area at 100 gives 400. Pushed after the pump and the warp, it sits behind the movements
        // already queued. The numbers travel in the pointer fields themselves, so there is nothing
        // to free.
        marker.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(x - client.left));
        marker.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(y - client.top));
        SDL_PushEvent(&marker);
    }

    int GetDisplayModes(DisplayMode* modes, int maxModes) const override {
        if (!StartVideo()) return 0;
        int available = SDL_GetNumDisplayModes(0);
        int count = 0;
        // Lists the modes of display 0 and stops when the caller's array is full or a mode can't
        // be read; the modes gathered so far are still returned.
        for (int i = 0; i < available && count < maxModes; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
            modes[count++] = Convert(mode);
        }
        return count;
    }
    DisplayMode GetDesktopMode() const override {
        SDL_DisplayMode mode = {};
        if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplayMode{0, 0, 0, 0};
        return Convert(mode);
    }

    void* NativeHandle() const override { return m_window; }

    bool PeekMessage(Message* out) override {
        // Messages already waiting go out before new SDL events are taken, which keeps them in
        // order. An SDL event may yield no message, so the loop goes on until one appears or SDL
        // has none left; further messages stay queued for the next call.
        if (m_queue.Take(out)) return true;
        if (!m_videoStarted) return false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            TranslateSdlEvent(event, m_windowId, m_queue);
            if (m_queue.Take(out)) return true;
        }
        return false;
    }
    bool PostMessage(const Message& message) override { return m_queue.Post(message); }
    int64_t DefaultProcessing(const Message& message) override {
        // A closed window is hidden, not freed: the drawing layer's context lives
        // on it until the program releases its device.
        if (message.code == MESSAGE_CLOSE && IsCreated()) {
            // Once m_closed is set IsCreated() is false, so a second close message posts no second
            // MESSAGE_DESTROY.
            SDL_HideWindow(m_window);
            m_closed = true;
            m_queue.Post(MESSAGE_DESTROY, 0, 0);
        }
        return 0;
    }

private:
    bool StartVideo() const {
        if (m_videoStarted) return true;
        // The program decides itself what closing its window means.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log("SdlWindow: unable to start SDL video: %s", SDL_GetError());
            return false;
        }
        // Set on success alone, so a failed start is tried again at the next call. The flag is
        // mutable because the const display mode queries come through here too.
        m_videoStarted = true;
        return true;
    }
    static uint32_t StyleFlags(WindowStyle style) {
        switch (style) {
            case WindowStyle::Framed:
                return SDL_WINDOW_RESIZABLE;
            case WindowStyle::Popup:
                return SDL_WINDOW_BORDERLESS;
            case WindowStyle::Fullscreen:
                return SDL_WINDOW_FULLSCREEN;
        }
        return 0;
    }
    static DisplayMode Convert(const SDL_DisplayMode& mode) {
        // Depth is counted in whole stored bytes, so 24-bit colour kept in 4 bytes is reported as
        // 32.
        return DisplayMode{mode.w, mode.h, mode.refresh_rate, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8};
    }
    Rect ClientRect() const {
        Rect rect = {0, 0, 0, 0};
        if (!m_window) return rect;
        int width = 0, height = 0;
        SDL_GetWindowPosition(m_window, &rect.left, &rect.top);
        SDL_GetWindowSize(m_window, &width, &height);
        // Right and bottom lie just past the area: left 100 and width 640 give right 740. Without
        // a window the rectangle is all zero.
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return rect;
    }

    SDL_Window* m_window = nullptr;
    bool m_closed = false;
    uint32_t m_windowId = 0;
    mutable bool m_videoStarted = false;
    WindowStyle m_style = WindowStyle::Framed;
    MessageQueue m_queue;
};

}  // namespace

std::unique_ptr<Window> MakeSdlWindow() { return std::make_unique<SdlWindow>(); }

}  // namespace os
