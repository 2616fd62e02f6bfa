// The console and a loading frame drawn through the OpenGL backend offscreen
// (EGL, Mesa's software renderer), checked coarsely by region.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "base/console.h"
#include "game/loading_screen.h"
#include "screen_fixture.h"
#include "support/offscreen_device.h"

namespace {

struct Rgb {
    int r, g, b;
};

class ScreensOffscreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_engine.m_resIndex = 1;  // 800 x 600
    }

    bool MakeDevice() override {
        device = CreateOffscreenDevice(&driver, kWidth, kHeight, gfx::Format::D16);
        return device != nullptr;
    }

    void ReadBack() {
        pixels = ReadBackBuffer(device, kWidth, kHeight);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    }

    Rgb At(int x, int y) const {
        const uint32_t p = pixels[size_t(y) * kWidth + x];
        return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // Pixels of the region [x0, x1) x [y0, y1) that pass the test.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    std::vector<uint32_t> pixels;
};

bool Dark(Rgb c) { return c.r < 50 && c.g < 50 && c.b < 50; }
bool Black(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }
bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool Red(Rgb c) { return c.r > 100 && c.g < 40 && c.b < 40; }
bool Grey(Rgb c) { return c.r > 90 && c.r < 170 && std::abs(c.r - c.g) < 12 && std::abs(c.r - c.b) < 12; }
bool Blue(Rgb c) { return c.b > 150 && c.r < 60 && c.g < 90; }

}  // namespace

TEST_F(ScreensOffscreen, ConsoleDarkensTheSceneAndShowsItsLines) {
    WriteBmp("data/textures/lod1/reference.bmp", 8, 8, 0xFFFFFFFF);
    LoadConsoleBackdrop(&g_engine);
    ASSERT_NE(ConsoleBackdrop.GetFlat(), nullptr);
    ConsolePrint(&g_engine.m_console, "first line of the console");
    ConsolePrint(&g_engine.m_console, "second line of the console");
    std::strcpy(g_engine.m_console.m_input, "typed text");
    g_engine.m_console.Open();

    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF808080, 1.0f, 0);
    device->BeginScene();
    g_engine.m_console.Draw();
    device->EndScene();
    ReadBack();

    const int h = kHeight;
    // The scene is darkened everywhere away from the text.
    EXPECT_EQ(Count(300, 20, 700, 200, Dark), 400 * 180);
    EXPECT_EQ(Count(400, h - 45, 700, h - 2, Dark), 300 * 43);
    // Newest line just above the prompt, the older one above it, in red.
    EXPECT_GT(Count(1, h - 30, 220, h - 18, Red), 50);
    EXPECT_GT(Count(1, h - 42, 220, h - 30, Red), 50);
    EXPECT_EQ(Count(1, h - 200, 220, h - 60, Red), 0);
    // The prompt in white at the bottom.
    EXPECT_GT(Count(4, h - 15, 100, h - 2, White), 30);
}

TEST_F(ScreensOffscreen, LoadingFrameShowsLogoStatusAndFigures) {
    WriteBmp("data/textures/menu/corvenal.bmp", 512, 512, 0xFF2040E0);
    LoadingLogoIndex = 0;
    LoadingLogoTime = 0;
    LastLoadingFrameTime = 0;
    g_engine.m_loadStartTime = 0;
    ShowLoadingScreen(&g_engine, "[50%] Loading city...", 0);
    ReadBack();

    // The logo fills a 512 x 512 square in the middle; black around it.
    EXPECT_EQ(Count(400 - 250, 300 - 250, 400 + 250, 300 + 250, Blue), 500 * 500);
    EXPECT_EQ(Count(20, 100, 140, 500, Black), 120 * 400);
    EXPECT_EQ(Count(660, 100, 780, 500, Black), 120 * 400);
    // Status and progress lines centred below the logo.
    EXPECT_GT(Count(250, 557, 550, 600, White), 50);
    EXPECT_EQ(Count(0, 557, 200, 600, White), 0);
    EXPECT_EQ(Count(600, 557, 800, 600, White), 0);
    // The load figures in grey in the top-left corner.
    EXPECT_GT(Count(2, 2, 140, 42, Grey), 50);
    EXPECT_EQ(Count(300, 2, 640, 42, Grey), 0);
}
