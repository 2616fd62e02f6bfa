// The OpenGL backend on a window made by the window layer (SDL's offscreen
// video driver stands in when there is no display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/os/window.h"

using namespace gfx;

// The check goes clear, present, then read back through a system-memory surface, so the colour is
// looked at after the present. A machine where the window can't be created skips the test instead
// of failing it.
TEST(GlWindow, DrawsIntoTheWindowsBackBufferAndPresents) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. This has to run before the window is
    // made, because SDL reads SDL_VIDEODRIVER when its video part starts.
    if (!(x11 && *x11) && !(wayland && *wayland)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<os::Window> window = os::MakeSdlWindow();
    if (!window->Create("gfx", 0, 0, 72, 64, os::WindowStyle::Popup)) GTEST_SKIP() << "no OpenGL window here";
    Driver* driver = CreateDriver(Backend::Window);
    EXPECT_GT(driver->GetModeCount(0, Format::X8R8G8B8), 0);
    PresentParams p{};
    p.backBufferWidth = 72;
    p.backBufferHeight = 64;
    p.backBufferFormat = Format::X8R8G8B8;
    p.autoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D16;
    p.windowed = true;
    Device* device = nullptr;
    // The copy is taken while p.window is still zero, so this device request has no window and
    // must be refused.
    PresentParams noWindow = p;
    EXPECT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &noWindow, &device),
              kNotAvailable);
    p.window = window->NativeHandle();
    ASSERT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &device), kOk);
    ASSERT_EQ(device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF00FF00, 1.0f, 0), kOk);
    ASSERT_EQ(device->Present(), kOk);
    Surface* back = nullptr;
    Surface* plain = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, &back), kOk);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(72, 64, Format::X8R8G8B8, Pool::SystemMem, &plain), kOk);
    ASSERT_EQ(device->GetRenderTargetData(back, plain), kOk);
    LockedRect lr;
    ASSERT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), kOk);
    uint32_t pixel;
    // Pixel (10, 10). Rows are stepped by pitch, which may be larger than 72 * 4 = 288 bytes.
    std::memcpy(&pixel, static_cast<uint8_t*>(lr.bits) + 10 * lr.pitch + 10 * 4, 4);
    // The top byte of X8R8G8B8 carries no colour, so it is masked off before comparing.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u);
    plain->UnlockRect();
    plain->Release();
    back->Release();
    device->Release();
    driver->Release();
}
