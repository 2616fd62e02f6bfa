// View tests and the debug-line array: the square and the view-plane forms of
// IsPointInView, the line and cross builders at their limits, and the pick of
// the ground under the cursor on a synthetic terrain.
#include <gtest/gtest.h>

#include "world/picking.h"

#include <cmath>
#include <cstring>

#include "game/game_engine.h"
#include "game/world_host.h"
#include "platform/gfx/math.h"
#include "support/recording_device.h"

namespace {

TEST(PointInView, TheSquareAroundTheCameraAndTheViewPlaneWithItsRange) {
    ViewTest view{};
    view.cameraStored[0] = -100.0f;  // the camera stands at x 100, z -50
    view.cameraStored[2] = 50.0f;
    view.zoom = 0.0f;
    struct Case {
        float x, z, size;
        uint8_t visible;
    } squares[] = {{100 + 8, -50, 20, 1},
                   {100 + 8 + 10, -50, 20, 1},
                   {100 + 8 + 10.5f, -50, 20, 0},
                   {100 + 8, -50 + 10.5f, 20, 0},
                   {100 + 8 - 10, -50 - 10, 20, 1}};
    for (const Case& c : squares) {
        EXPECT_EQ(IsPointInView(view, c.x, 0, c.z, c.size, 0), c.visible) << c.x << " " << c.z;
    }
    view.zoom = 1.0f;  // 35 more
    EXPECT_EQ(IsPointInView(view, 100 + 8 + 27, 0, -50, 20, 0), 1);

    // Looking along +x: a plane through the camera with normal (1, 0, 0).
    view.plane[0] = 1.0f;
    view.plane[3] = -100.0f;
    EXPECT_EQ(IsPointInView(view, 5000, 0, -50, -1, 5500), 1);
    EXPECT_EQ(IsPointInView(view, 5700, 0, -50, -1, 5500), 0);  // beyond the range
    EXPECT_EQ(IsPointInView(view, 99, 0, -50, -1, 5500), 0);    // behind the camera
}

TEST(DebugLines, LinesAndCrossesStopShortOfTheLimit) {
    LineVertex lines[12];
    int32_t count = 0;
    AddLineVertices(&count, lines, 1, 2, 3, 4, 5, 6, 0xff00ff00, 12);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lines[1].position[2], 6.0f);
    EXPECT_EQ(lines[1].normal[1], 1.0f);
    EXPECT_EQ(lines[1].colour, 0xff00ff00u);
    AddQuadVertices(0xffff0000, lines, &count, 10, 20, 30, 2, 12);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(lines[2].position[0], 8.0f);
    EXPECT_EQ(lines[5].position[2], 32.0f);
    EXPECT_EQ(lines[7].position[1], 22.0f);
    // 8 + 4 reaches 12: a line is dropped; 8 + 6 too: a cross is dropped.
    AddLineVertices(&count, lines, 0, 0, 0, 1, 1, 1, 0, 12);
    AddQuadVertices(0, lines, &count, 0, 0, 0, 1, 12);
    EXPECT_EQ(count, 8);
}

}  // namespace

namespace {

// A camera 100 above the flat ground at the origin looking down at 45 degrees
// along +x: the centre of the screen picks the ground 100 ahead.
TEST(GroundPick, TheScreenCentreFindsTheGroundAheadOfTheCamera) {
    RecordingEngineDevice holder;
    ASSERT_TRUE(holder.Create(800, 600));
    InstallWorldHost(&g_engine);
    g_engine.m_resIndex = 0;
    g_resolutions[0] = ResolutionRow{800, 600};
    std::memset(g_engine.m_heightGrid.heights, 0, sizeof(g_engine.m_heightGrid.heights));
    gfx::Matrix view = gfx::MatrixLookAtLH({0.0f, 100.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    gfx::Matrix projection{};
    const float yScale = 1.0f / std::tan(0.5f);  // 60 degrees
    const float nearZ = 1.0f, farZ = 5000.0f;
    projection.m[0][0] = yScale * 600.0f / 800.0f;
    projection.m[1][1] = yScale;
    projection.m[2][2] = farZ / (farZ - nearZ);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    holder.device->SetTransform(gfx::TransformKind::View, view);
    holder.device->SetTransform(gfx::TransformKind::Projection, projection);

    PickGroundAtCursor(400.0f, 300.0f);
    EXPECT_NEAR(CursorWorldPoint[0], 100.0f, 8.0f);
    EXPECT_NEAR(CursorWorldPoint[1], 0.0f, 0.5f);
    EXPECT_NEAR(CursorWorldPoint[2], 0.0f, 8.0f);
    // Lower on the screen is nearer the camera.
    PickGroundAtCursor(400.0f, 500.0f);
    EXPECT_LT(CursorWorldPoint[0], 90.0f);
    EXPECT_GT(CursorWorldPoint[0], 0.0f);
    // A menu holding the world stops the pick.
    g_engine.m_gui.m_menuActive = 1;
    PickGroundAtCursor(400.0f, 300.0f);
    EXPECT_LT(CursorWorldPoint[0], 90.0f);
    g_engine.m_gui.m_menuActive = 0;
    holder.Release();
}

}  // namespace
