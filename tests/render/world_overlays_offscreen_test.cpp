// The debug-line overlay in a match through the OpenGL backend offscreen: a
// bright line queued every frame across the view shows where it runs once
// gv_render_debuglines is on, and nowhere at 0; the picture away from it and
// from the cursor cross stays as it was.
#include <cstdint>
#include <vector>

#include "base/console_variables.h"
#include "city/terrain.h"
#include "engine/offscreen_match_fixture.h"
#include "world/picking.h"

namespace {

class WorldOverlaysOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        LookAcrossTheMiddle(-12.0f);
    }

    void TearDown() override {
        ConsoleVariables[GV_RENDER_DEBUGLINES].value = 0.0f;
        g_pendingLines.count = 0;
        OffscreenMatchFixture::TearDown();
    }

    // Draw with a fat bundle of white lines queued before each frame: they run
    // across the view 25 units ahead, 2 above the ground.
    std::vector<uint32_t> DrawWithLine() {
        return Draw([this] {
            for (int k = 0; k < 20; ++k) {
                const float up = 2.0f + 0.02f * float(k);
                const Vec3 a = Ahead(25.0f, -6.0f, up), b = Ahead(25.0f, 6.0f, up);
                AddLineVertices(&g_pendingLines.count, g_pendingLines.vertices, a.x, a.y, a.z, b.x, b.y, b.z,
                                0xffffffff, PENDING_LINE_LIMIT);
            }
        });
    }
};

TEST_F(WorldOverlaysOffscreen, QueuedLinesShowOnlyWhileTheOverlayIsOn) {
    CursorWorldPoint[0] = TERRAIN_RAY_MISS;  // no cursor cross in the picture
    const std::vector<uint32_t> plain = Draw();
    ASSERT_FALSE(HasFatalFailure());
    ConsoleVariables[GV_RENDER_DEBUGLINES].value = 0.0f;
    const std::vector<uint32_t> off = DrawWithLine();
    ConsoleVariables[GV_RENDER_DEBUGLINES].value = 1.0f;
    CursorWorldPoint[0] = TERRAIN_RAY_MISS;
    const std::vector<uint32_t> on = DrawWithLine();

    const Point middle = Project(Ahead(25.0f, 0.0f, 2.1f));
    const Point left = Project(Ahead(25.0f, -4.0f, 2.1f));
    EXPECT_EQ(Changed(plain, off, middle, 6), 0);
    EXPECT_GT(Changed(plain, on, middle, 6), 6);
    EXPECT_GT(Changed(plain, on, left, 6), 6);
    // Far below the line, at the bottom corners, nothing changes.
    EXPECT_EQ(Changed(plain, on, Point{40, height - 40}, 30), 0);
    EXPECT_EQ(Changed(plain, on, Point{width - 40, height - 40}, 30), 0);
}

}  // namespace
