/*
 * Checks the window's behaviour without a display: sizes, styles, focus, closing, the cursor and
 * display modes. The tests call the window and then drain its queue to see which messages the call
 * posted. The frame rectangle is what callers set; the client area follows from it by taking off
 * the borders of the current style, and a size message is posted when the client area changes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/os/window.h"

using namespace os;

namespace {

// PeekMessage removes the message it returns, otherwise this loop would not end.
std::vector<Message> Drain(Window& window) {
    std::vector<Message> messages;
    Message message;
    while (window.PeekMessage(&message)) messages.push_back(message);
    return messages;
}

}  // namespace

TEST(WindowHeadless, CreationSizesTheFrameAndReportsTheClientSize) {
    struct {
        // Create takes the outer size. With a border of 4 and a caption of 23, a framed 640 x 480
        // window keeps a client of 632 x 453, while the two borderless styles keep all of it.
        WindowStyle style;
        int clientWidth, clientHeight;
    } cases[] = {
        {WindowStyle::Framed, 640 - 2 * kFrameBorder, 480 - kFrameCaption - kFrameBorder},
        {WindowStyle::Popup, 640, 480},
        {WindowStyle::Fullscreen, 640, 480},
    };
    for (const auto& c : cases) {
        auto window = MakeHeadlessWindow();
        ASSERT_TRUE(window->Create("Brontax Online", 0, 0, 640, 480, c.style));
        EXPECT_EQ(window->NativeHandle(), nullptr);
        EXPECT_FALSE(window->IsVisible());
        int width = 0, height = 0;
        window->GetClientSize(&width, &height);
        EXPECT_EQ(width, c.clientWidth);
        EXPECT_EQ(height, c.clientHeight);
        Rect frame = window->GetFrameRect();
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.top, 0);
        EXPECT_EQ(frame.right, 640);
        EXPECT_EQ(frame.bottom, 480);
        auto messages = Drain(*window);
        // Creation posts one message, and it carries the client size rather than the frame size.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].code, MESSAGE_SIZE);
        EXPECT_EQ(PointParamX(messages[0].lParam), c.clientWidth);
        EXPECT_EQ(PointParamY(messages[0].lParam), c.clientHeight);
    }
}

TEST(WindowHeadless, BadSizesAreRefused) {
    auto window = MakeHeadlessWindow();
    EXPECT_FALSE(window->Create("x", 0, 0, 0, 480, WindowStyle::Framed));
    EXPECT_FALSE(window->Create("x", 0, 0, 640, -1, WindowStyle::Framed));
    EXPECT_FALSE(window->IsCreated());
    // The refused calls leave the object usable, so a valid Create still works, even with a null
    // title. Once the window exists, another Create is refused.
    ASSERT_TRUE(window->Create(nullptr, 0, 0, 640, 480, WindowStyle::Framed));
    EXPECT_FALSE(window->Create("again", 0, 0, 640, 480, WindowStyle::Framed));
    Drain(*window);
    window->SetFrameRect(0, 0, 0, 0, false, true);
    int width = 0, height = 0;
    window->GetClientSize(&width, &height);
    // The zero size was ignored: the width is still 640 - 8, and nothing is posted.
    EXPECT_EQ(width, 632);
    EXPECT_TRUE(Drain(*window).empty());
    // A frame smaller than its borders keeps a client area of one pixel.
    window->SetFrameRect(0, 0, 5, 5, false, false);
    window->GetClientSize(&width, &height);
    // Taking off the borders would give 5 - 8 and 5 - 27, both negative, so each is raised to 1.
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

TEST(WindowHeadless, ResizingPostsSizeOnlyWhenTheClientChanges) {
    auto window = MakeHeadlessWindow();
    ASSERT_TRUE(window->Create("x", 0, 0, 640, 480, WindowStyle::Framed));
    Drain(*window);
    // The game's size handling: the frame grows by the borders so the client is
    // the resolution; doing it again changes nothing and posts nothing.
    window->SetFrameRect(0, 0, 640 + 8, 480 + 27, false, true);
    auto messages = Drain(*window);
    // The client went from 632 x 453 to 640 x 480, one change and so one message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(PointParamX(messages[0].lParam), 640);
    EXPECT_EQ(PointParamY(messages[0].lParam), 480);
    window->SetFrameRect(0, 0, 640 + 8, 480 + 27, false, true);
    EXPECT_TRUE(Drain(*window).empty());

    // Without move the position stays; with it the frame's corner goes there.
    window->SetFrameRect(100, 100, 808, 627, false, false);
    EXPECT_EQ(window->GetFrameRect().left, 0);
    // The third and fourth arguments are a width and a height, not the right and bottom edges:
    // with the corner at 100, 50 the pop-up client below measures exactly 808 x 627.
    window->SetFrameRect(100, 50, 808, 627, true, false);
    Rect frame = window->GetFrameRect();
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 50);
    int x = 0, y = 0;
    // Maps the client's own corner. Only the left border and the caption lie before it, so 100, 50
    // becomes 104, 73.
    window->ClientToScreen(&x, &y);
    EXPECT_EQ(x, 100 + kFrameBorder);
    EXPECT_EQ(y, 50 + kFrameCaption);

    // Switching to a pop-up keeps the frame rectangle: the client grows into it.
    Drain(*window);
    window->SetStyle(WindowStyle::Popup);
    int width = 0, height = 0;
    window->GetClientSize(&width, &height);
    EXPECT_EQ(width, 808);
    EXPECT_EQ(height, 627);
    // The client grew from 800 x 600 to 808 x 627, so the style change alone posts a size message.
    EXPECT_EQ(Drain(*window).size(), 1u);
}

TEST(WindowHeadless, CloseDestroysAndQuitCarriesTheExitCode) {
    auto window = MakeHeadlessWindow();
    ASSERT_TRUE(window->Create("x", 0, 0, 640, 480, WindowStyle::Framed));
    window->Show();
    EXPECT_TRUE(window->HasFocus());
    Drain(*window);
    EXPECT_EQ(window->DefaultProcessing(Message{MESSAGE_KEYDOWN, 'A', 0}), 0);
    EXPECT_TRUE(Drain(*window).empty());

    // Posting the close message only queues a request. The window goes away when the message is
    // taken and handed to DefaultProcessing, which gives the caller a chance to act first.
    window->PostMessage(Message{MESSAGE_CLOSE, 0, 0});
    Message message;
    ASSERT_TRUE(window->PeekMessage(&message));
    ASSERT_EQ(message.code, MESSAGE_CLOSE);
    window->DefaultProcessing(message);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_FALSE(window->IsVisible());
    auto messages = Drain(*window);
    ASSERT_EQ(messages.size(), 2u);
    // Show gave the window the focus, so its loss is reported before the destruction. No quit
    // message follows by itself.
    EXPECT_EQ(messages[0].code, MESSAGE_KILLFOCUS);
    EXPECT_EQ(messages[1].code, MESSAGE_DESTROY);
    // A second close of a destroyed window does nothing.
    window->DefaultProcessing(Message{MESSAGE_CLOSE, 0, 0});
    EXPECT_TRUE(Drain(*window).empty());

    // Quitting is a separate step that still works after the window is gone, so a main loop can
    // receive the exit code in wParam.
    window->PostQuit(3);
    ASSERT_TRUE(window->PeekMessage(&message));
    EXPECT_EQ(message.code, 18u);
    EXPECT_EQ(message.wParam, 3u);
}

TEST(WindowHeadless, CursorWarpsAndStaysInsideItsClip) {
    auto window = MakeHeadlessWindow();
    ASSERT_TRUE(window->Create("x", 10, 10, 648, 507, WindowStyle::Framed));
    // Without a clip the cursor may go anywhere, even far outside the window.
    window->WarpCursor(-50, 5000);
    int x = 0, y = 0;
    window->GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, 5000);
    // The clip is given in client coordinates. The frame at 10, 10 puts the client's corner at 14,
    // 33, and the right and bottom edges are exclusive, so x stays within 14 to 653 and y within
    // 33 to 512.
    Rect clip = {0, 0, 640, 480};
    window->ClipCursor(&clip);  // the cursor is pulled inside at once
    window->GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 33 + 479);
    window->WarpCursor(5000, -5);
    window->GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, 14 + 639);
    EXPECT_EQ(y, 33);
    window->ClipCursor(nullptr);
    window->WarpCursor(5000, -5);
    window->GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, 5000);
}

TEST(WindowHeadless, OffersDisplayModes) {
    auto window = MakeHeadlessWindow();
    DisplayMode modes[32];
    int count = window->GetDisplayModes(modes, 32);
    ASSERT_GE(count, 4);
    EXPECT_EQ(modes[0].width, 640);
    EXPECT_EQ(modes[0].height, 480);
    for (int i = 0; i < count; ++i) EXPECT_EQ(modes[i].refreshRate, 60);
    // The result is the number of modes written, capped by the space offered, and not the total
    // available.
    EXPECT_EQ(window->GetDisplayModes(modes, 2), 2);
    EXPECT_EQ(window->GetDisplayModes(modes, 0), 0);
    EXPECT_GT(window->GetDesktopMode().width, 0);
}
