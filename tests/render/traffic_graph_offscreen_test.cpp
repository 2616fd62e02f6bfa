// The traffic graph drawn through the OpenGL backend offscreen (EGL, Mesa's
// software renderer) with the HUD's plain rectangles, and checked by region: one
// column a counted frame at the screen's right edge, stacked segments from y = 70
// in each id's colour, 0.05 pixels a counted bit, a segment capped at 50 pixels,
// an empty column for a frame with nothing counted.
#include <cstdint>
#include <vector>

#include "net/traffic_history.h"
#include "screen_fixture.h"
#include "support/offscreen_device.h"
#include "ui/gui_host.h"
#include "ui/traffic_graph.h"

namespace {

class TrafficGraphOffscreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_engine.m_resIndex = 1;  // 800 x 600
        WriteBmp("data/textures/lod1/reference.bmp", 8, 8, 0xFFFFFFFF);
        LoadConsoleBackdrop(&g_engine);
        ASSERT_NE(GuiReferenceTexture(), nullptr);
        ClearTrafficHistory(&g_trafficHistory);
    }

    bool MakeDevice() override {
        device = CreateOffscreenDevice(&driver, kWidth, kHeight, gfx::Format::D16);
        return device != nullptr;
    }

    void Draw() {
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        DrawTrafficColumns(g_trafficHistory, kWidth, GuiDrawRect);
        device->EndScene();
        pixels = ReadBackBuffer(device, kWidth, kHeight);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    }

    uint32_t At(int x, int y) const { return pixels[size_t(y) * kWidth + x] & 0xFFFFFFu; }
    // Rows of column x, from y0 on, in that RGB colour, one after the other.
    int RunOf(int x, int y0, uint32_t rgb) const {
        int n = 0;
        while (y0 + n < kHeight && At(x, y0 + n) == rgb) ++n;
        return n;
    }
    // Pixels of the region [x0, x1) x [y0, y1) that are not black.
    int Lit(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) != 0;
        return n;
    }

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    std::vector<uint32_t> pixels;
};

}  // namespace

TEST_F(TrafficGraphOffscreen, ColumnsStackEachIdsSegmentInItsColourAtTheRightEdge) {
    // Oldest first: frame A (ids 48 and 66, then 2000 bits of 54), an empty frame, frame C (id 200).
    CountPacketBytes(&g_trafficHistory, 48, 400, 1.0);  // 20 pixels
    CountPacketBytes(&g_trafficHistory, 66, 200, 1.0);  // 10 pixels
    CountPacketBytes(&g_trafficHistory, 54, 2000, 1.0);
    CountPacketBytes(&g_trafficHistory, 54, 2000, 1.0);  // 4000 bits: capped at 50 pixels
    ShiftTrafficHistory(&g_trafficHistory);
    ShiftTrafficHistory(&g_trafficHistory);
    CountPacketBytes(&g_trafficHistory, 200, 300, 2.0);  // 15 pixels, white
    ShiftTrafficHistory(&g_trafficHistory);
    Draw();

    // Sample 0 (frame C) at x = 800 - 5, sample 1 (empty) at 794, sample 2 (frame A) at 793.
    const int c = kWidth - 5, empty = kWidth - 6, a = kWidth - 7;
    EXPECT_EQ(RunOf(c, 70, 0xFFFFFF), 15);
    EXPECT_EQ(At(c, 69), 0u);
    EXPECT_EQ(At(c, 85), 0u);
    EXPECT_EQ(Lit(empty, 0, empty + 1, kHeight), 0) << "a frame with nothing counted";
    // Ids in order down the column: 48 green-white, 54 cyan (capped), 66 red.
    EXPECT_EQ(RunOf(a, 70, 0x80FF80), 20);
    EXPECT_EQ(RunOf(a, 90, 0x00FFFF), 50);
    EXPECT_EQ(RunOf(a, 140, 0xFF0000), 10);
    EXPECT_EQ(At(a, 150), 0u);
    // Nothing else: three columns, 15 + 80 pixels in all.
    EXPECT_EQ(Lit(0, 0, kWidth, kHeight), 95);
}

TEST_F(TrafficGraphOffscreen, TheHistoryKeepsTheLast125FramesAcrossTheEdge) {
    // 126 frames of one counted id each: the first has left the history.
    for (int frame = 0; frame < 126; ++frame) {
        CountPacketBytes(&g_trafficHistory, frame == 0 ? 58 : 80, 200, double(frame));
        ShiftTrafficHistory(&g_trafficHistory);
    }
    Draw();
    // Columns 800 - 5 .. 800 - 129, each 10 pixels of id 80's purple; no green of id 58.
    EXPECT_EQ(Lit(kWidth - 129, 70, kWidth - 4, 80), 125 * 10);
    EXPECT_EQ(Lit(0, 0, kWidth - 129, kHeight), 0);
    EXPECT_EQ(RunOf(kWidth - 129, 70, 0xC600C6), 10);
    EXPECT_EQ(Lit(0, 80, kWidth, kHeight), 0);
}
