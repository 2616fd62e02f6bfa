/*
 * Converts between a window's outer frame and its client area, and picks the window backend from
 * the environment. PlaceFrame does its arithmetic on the frame and gets the client rectangle from
 * ClientFromFrame, so the border sizes are applied in one pair of functions. Only the Framed style
 * makes the two rectangles differ.
 */
#include "platform/os/window.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/log_sink.h"

namespace os {

Rect FrameFromClient(const Rect& client, WindowStyle style) {
    if (style != WindowStyle::Framed) return client;
    return Rect{client.left - kFrameBorder, client.top - kFrameCaption, client.right + kFrameBorder,
                client.bottom + kFrameBorder};
}

Rect ClientFromFrame(const Rect& frame, WindowStyle style) {
    if (style != WindowStyle::Framed) return frame;
    Rect client{frame.left + kFrameBorder, frame.top + kFrameCaption, frame.right - kFrameBorder,
                frame.bottom - kFrameBorder};
    // A frame too small for its borders leaves a client area of one pixel.
    if (client.right <= client.left) client.right = client.left + 1;
    if (client.bottom <= client.top) client.bottom = client.top + 1;
    return client;
}

bool PlaceFrame(const Rect& current, WindowStyle style, int x, int y, int width, int height, bool move, Rect* client) {
    if (width <= 0 || height <= 0) {
        Log("Window: refused window size %d x %d", width, height);
        return false;
    }
    // Without move the current top-left stays. A framed window at (10, 20) sized 648 x 507 gets
    // the frame 10, 20, 658, 527 and the client 14, 43, 654, 523, which is 640 x 480.
    Rect frame = current;
    if (move) {
        frame.left = x;
        frame.top = y;
    }
    frame.right = frame.left + width;
    frame.bottom = frame.top + height;
    *client = ClientFromFrame(frame, style);
    return true;
}

std::unique_ptr<Window> MakeWindow() {
    const char* display = std::getenv("BX_DISPLAY");
    // An unset or empty variable counts as the default.
    if (!display || !*display || std::strcmp(display, "window") == 0) return MakeSdlWindow();
    if (std::strcmp(display, "offscreen") == 0 || std::strcmp(display, "headless") == 0) {
        return MakeHeadlessWindow();
    }
    Log("BX_DISPLAY='%s' is not one of window, offscreen, headless: using the window", display);
    return MakeSdlWindow();
}

}  // namespace os
