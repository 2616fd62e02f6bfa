// View tests and the debug-line array: the square and the view-plane forms of
// IsPointInView, the line and cross builders at their limits, and the pick of
// the ground under the cursor on a synthetic terrain.
#include <gtest/gtest.h>

#include "world/picking.h"

namespace {

TEST(PointInView, TheSquareAroundTheCameraAndTheViewPlaneWithItsRange) {
    ViewTest view{};
    view.cameraStored[0] = -100.0f;  // the camera stands at x 100, z -50
    view.cameraStored[2] = 50.0f;
    view.zoom = 0.0f;
    struct Case {
        float x, z, size;
        uint8_t visible;
    } squares[] = {{100 + 8, -50, 20, 1}, {100 + 8 + 10, -50, 20, 1}, {100 + 8 + 10.5f, -50, 20, 0},
                   {100 + 8, -50 + 10.5f, 20, 0}, {100 + 8 - 10, -50 - 10, 20, 1}};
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
