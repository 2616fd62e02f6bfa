// The occlusion pass through the OpenGL backend offscreen: a 4 x 4 table of
// 10-unit cells round the origin, seen from a camera in front of it. Marked
// cells on the screen pass samples, unmarked ones report none, a cell right
// behind a nearer one of the same size passes none, a camera turned away sees
// nothing; the back buffer and the device's target are left as they were.
#include <vector>

#include "platform/gfx/math.h"
#include "render/occlusion_pass.h"
#include "render/screen_effects_fixture.h"

namespace {

constexpr int kCount = 4;

class OcclusionPassOffscreen : public ScreenEffectsOffscreen {
protected:
    void SetUp() override {
        ScreenEffectsOffscreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_direct3d.m_displayMode.format = gfx::Format::X8R8G8B8;
    }
    void TearDown() override {
        ReleaseOcclusion();
        g_direct3d.m_displayMode = gfx::DisplayMode{};
        ScreenEffectsOffscreen::TearDown();
    }
    void Look(gfx::Vec3 eye, gfx::Vec3 at) {
        device->SetTransform(gfx::TransformKind::View, gfx::MatrixLookAtLH(eye, at, gfx::Vec3{0, 1, 0}));
        device->SetTransform(gfx::TransformKind::Projection,
                             gfx::MatrixPerspectiveFovLH(1.0f, 320.0f / 240.0f, 1.0f, 500.0f));
    }
    std::vector<uint32_t> Run(const std::vector<uint8_t>& marks) {
        std::vector<uint32_t> samples(kCount * kCount, 12345u);
        const OcclusionCells cells{marks.data(), kCount, {-20.0f, -20.0f}, 10.0f, 5.0f};
        EXPECT_EQ(RenderOcclusion(cells, samples.data()), gfx::kOk);
        return samples;
    }
};

TEST_F(OcclusionPassOffscreen, MarkedCellsOnTheScreenPassSamplesAndOthersNone) {
    ASSERT_EQ(SetupOcclusion(), gfx::kOk);
    ASSERT_NE(g_occlusion.query, nullptr);
    Fill(0, 0, kWidth, kHeight, 0xff336699);
    const std::vector<uint32_t> before = Picture();
    gfx::Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, &back), gfx::kOk);

    std::vector<uint8_t> marks(kCount * kCount, 0);
    marks[0] = marks[15] = marks[1 * kCount + 2] = 1;
    marks[3] = 2;  // only 1 marks a cell
    Look({0, 40, -70}, {0, 0, 0});
    std::vector<uint32_t> seen = Run(marks);
    for (int i = 0; i < kCount * kCount; ++i) {
        if (marks[i] == 1)
            EXPECT_GT(seen[i], 50u) << i;
        else
            EXPECT_EQ(seen[i], 0u) << i;
    }
    // From low down, the cell of row 1 hides behind row 0's in the same column.
    std::vector<uint8_t> column(kCount * kCount, 0);
    column[0 * kCount + 1] = column[1 * kCount + 1] = 1;
    Look({-5, 2.5f, -60}, {-5, 2.5f, 0});
    seen = Run(column);
    EXPECT_GT(seen[0 * kCount + 1], 50u);
    EXPECT_EQ(seen[1 * kCount + 1], 0u);
    // Turned away, nothing shows.
    Look({0, 40, -70}, {0, 40, -200});
    seen = Run(marks);
    for (uint32_t s : seen) EXPECT_EQ(s, 0u);

    gfx::Surface* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), gfx::kOk);
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
    EXPECT_EQ(Picture(), before);
}

}  // namespace
