// The window of offscreen and headless runs: no desktop, the same geometry and
// message queue kept in memory. Scripted input feeds its queue and moves its
// cursor; focus follows visibility.
#include <cstdio>
#include <cstring>

#include "platform/os/log_sink.h"
#include "platform/os/window.h"

namespace os {

namespace {

// The modes a headless run offers: the common 4:3, 5:4 and 16:9 sizes at 60 Hz.
const DisplayMode kHeadlessModes[] = {
    {640, 480, 60, 32},  {800, 600, 60, 32},   {1024, 768, 60, 32},  {1280, 720, 60, 32},
    {1280, 960, 60, 32}, {1280, 1024, 60, 32}, {1600, 1200, 60, 32}, {1920, 1080, 60, 32},
};
constexpr int kHeadlessModeCount = sizeof(kHeadlessModes) / sizeof(kHeadlessModes[0]);

// Stores only the client rectangle and the style; the frame is worked out from them when needed.
// Show, Hide, size changes and closing report themselves through m_queue, which PeekMessage
// empties. Moving the cursor posts nothing.
class HeadlessWindow final : public Window {
public:
    bool Create(const char* title, int x, int y, int width, int height, WindowStyle style) override {
        if (m_created) {
            Log("HeadlessWindow: the window already exists");
            return false;
        }
        Rect client;
        // Placement comes before any change of state, so a refused Create leaves the window as it
        // was.
        if (!PlaceFrame(Rect{0, 0, 0, 0}, style, x, y, width, height, true, &client)) return false;
        m_style = style;
        m_client = client;
        SetTitle(title);
        m_created = true;
        // Posted directly because SetClient reports only a change: a window created again with its
        // former size must announce it too.
        PostSize();
        return true;
    }
    bool IsCreated() const override { return m_created; }

    void Show() override {
        // Repeated calls post nothing, so each focus message marks a real change.
        if (!m_created || m_visible) return;
        m_visible = true;
        m_queue.Post(MESSAGE_SETFOCUS, 0, 0);
    }
    void Hide() override {
        if (!m_visible) return;
        m_visible = false;
        m_queue.Post(MESSAGE_KILLFOCUS, 0, 0);
    }
    bool IsVisible() const override { return m_visible; }

    void SetTitle(const char* title) override { std::snprintf(m_title, sizeof(m_title), "%s", title ? title : ""); }
    void SetStyle(WindowStyle style) override {
        // Taken before m_style changes: the outer frame stays where it is and the client area
        // grows or shrinks to suit the new border, which may post a size message.
        Rect frame = FrameFromClient(m_client, m_style);
        m_style = style;
        SetClient(ClientFromFrame(frame, style));
    }
    WindowStyle GetStyle() const override { return m_style; }

    void GetClientSize(int* width, int* height) const override {
        *width = m_client.right - m_client.left;
        *height = m_client.bottom - m_client.top;
    }
    Rect GetFrameRect() const override { return FrameFromClient(m_client, m_style); }
    void SetFrameRect(int x, int y, int width, int height, bool move, bool topMost) override {
        (void)topMost;  // nothing lies above or below a headless window
        Rect client;
        // When the placement is refused, the old geometry stays.
        if (PlaceFrame(GetFrameRect(), m_style, x, y, width, height, move, &client)) SetClient(client);
    }
    void ClientToScreen(int* x, int* y) const override {
        *x += m_client.left;
        *y += m_client.top;
    }
    bool HasFocus() const override { return m_visible; }

    void ShowCursor(bool show) override {}  // nothing draws a headless cursor
    void ClipCursor(const Rect* clientRect) override {
        m_clipped = clientRect != nullptr;
        if (clientRect) {
            // Copied, so the caller's rectangle need not outlive the call.
            m_clip = *clientRect;
            // Pulls a cursor that lies outside into the new area at once.
            WarpCursor(m_cursorX, m_cursorY);
        }
    }
    void GetCursorScreenPosition(int* x, int* y) const override {
        *x = m_cursorX;
        *y = m_cursorY;
    }
    void WarpCursor(int x, int y) override {
        if (m_clipped) {
            // The clip area is relative to the client area and the cursor is in screen
            // coordinates, so the client origin is added on each call. Right and bottom are
            // exclusive, hence the -1: with the client at 100 and a clip from 0 to 640, x = 800
            // becomes 739.
            int left = m_client.left + m_clip.left, right = m_client.left + m_clip.right - 1;
            int top = m_client.top + m_clip.top, bottom = m_client.top + m_clip.bottom - 1;
            x = x < left ? left : (x > right ? right : x);
            y = y < top ? top : (y > bottom ? bottom : y);
        }
        m_cursorX = x;
        m_cursorY = y;
    }

    int GetDisplayModes(DisplayMode* modes, int maxModes) const override {
        int count = 0;
        // A short array receives the first maxModes entries; a maxModes of 0 or less writes
        // nothing and returns 0.
        for (; count < kHeadlessModeCount && count < maxModes; ++count) modes[count] = kHeadlessModes[count];
        return count;
    }
    // The last table entry, 1920 by 1080, stands for the desktop, so a mode appended to the table
    // would take over that role.
    DisplayMode GetDesktopMode() const override { return kHeadlessModes[kHeadlessModeCount - 1]; }

    void* NativeHandle() const override { return nullptr; }

    // Removes the message it returns, despite the name.
    bool PeekMessage(Message* out) override { return m_queue.Take(out); }
    bool PostMessage(const Message& message) override { return m_queue.Post(message); }
    int64_t DefaultProcessing(const Message& message) override {
        // A second close finds m_created false and does nothing.
        if (message.code == MESSAGE_CLOSE && m_created) {
            // Hiding first puts the loss of focus ahead of MESSAGE_DESTROY in the queue.
            // Afterwards Create may be called again.
            Hide();
            m_created = false;
            m_queue.Post(MESSAGE_DESTROY, 0, 0);
        }
        return 0;
    }

private:
    void SetClient(const Rect& client) {
        // Compared before m_client is overwritten. A pure move changes no size and posts nothing.
        bool resized = client.right - client.left != m_client.right - m_client.left ||
                       client.bottom - client.top != m_client.bottom - m_client.top;
        m_client = client;
        if (resized && m_created) PostSize();
    }
    void PostSize() {
        m_queue.Post(MESSAGE_SIZE, 0, MakePointParam(m_client.right - m_client.left, m_client.bottom - m_client.top));
    }

    MessageQueue m_queue;
    char m_title[256] = {};
    bool m_created = false;
    bool m_visible = false;
    WindowStyle m_style = WindowStyle::Framed;
    // In screen coordinates, with right and bottom exclusive.
    Rect m_client = {0, 0, 0, 0};
    bool m_clipped = false;
    // Relative to the client area, and meaningful only while m_clipped is set.
    Rect m_clip = {0, 0, 0, 0};
    int m_cursorX = 0;
    int m_cursorY = 0;
};

}  // namespace

std::unique_ptr<Window> MakeHeadlessWindow() { return std::make_unique<HeadlessWindow>(); }

}  // namespace os
