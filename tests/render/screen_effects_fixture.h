// The screen effects' offscreen tests: an OpenGL device of 256 x 192 through
// EGL as the engine's device, the game's data folder linked into the test's
// folder, and the engine's back-buffer size set to match.
#pragma once

#include <filesystem>
#include <vector>

#include "render/render_fixture.h"
#include "support/offscreen_device.h"

class ScreenEffectsOffscreen : public RenderFixture {
protected:
    static constexpr int kWidth = 256, kHeight = 192;

    bool MakeDevice() override {
        device = CreateOffscreenDevice(&driver, kWidth, kHeight);
        return device != nullptr;
    }
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::error_code error;
        std::filesystem::create_directory_symlink(std::filesystem::path(BX_GAME_DIR) / "data",
                                                  std::filesystem::path(dir) / "data", error);
        ASSERT_FALSE(error) << error.message();
        g_direct3d.m_backBufferWidth = kWidth;
        g_direct3d.m_backBufferHeight = kHeight;
    }
    void TearDown() override {
        g_direct3d.m_caps = gfx::Caps{};
        g_direct3d.m_backBufferWidth = g_direct3d.m_backBufferHeight = 0;
        RenderFixture::TearDown();
    }
    void Fill(int left, int top, int right, int bottom, uint32_t colour) {
        gfx::Surface* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, &back), gfx::kOk);
        const gfx::Rect r{left, top, right, bottom};
        device->ColorFill(back, &r, colour);
        back->Release();
    }
    std::vector<uint32_t> Picture() { return ReadBackBuffer(device, kWidth, kHeight); }
    static int Green(uint32_t c) { return int((c >> 8) & 0xff); }
};
