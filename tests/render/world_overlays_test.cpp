// The debug-line overlay on the recording device, by level of
// gv_render_debuglines: nothing at 0 (the queue is emptied all the same), the
// queued lines with the cursor cross and the light direction from 1, the units'
// paths and facing at 4, the tyre tracks and decal outlines at 5.
#include <gtest/gtest.h>

#include <string>

#include "base/console_variables.h"
#include "render/render_fixture.h"
#include "render/sky_render_groups.h"
#include "render/world_overlays.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/picking.h"

namespace {

class WorldOverlaysTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        g_pendingLines.count = 0;
        AddLineVertices(&g_pendingLines.count, g_pendingLines.vertices, 0, 0, 0, 5, 5, 5, 0xff00ff00,
                        PENDING_LINE_LIMIT);
        AddLineVertices(&g_pendingLines.count, g_pendingLines.vertices, 1, 0, 0, 5, 5, 5, 0xff00ff00,
                        PENDING_LINE_LIMIT);
        g_sky.lightDirection[0] = 0.0f;
        g_sky.lightDirection[1] = -2.0f;
        g_sky.lightDirection[2] = 0.0f;
        for (int k = 0; k < 3; ++k) CursorWorldPoint[k] = 10.0f;
    }

    void TearDown() override {
        for (CRobot& robot : g_world.m_robots) {
            FreePath(robot.m_pPath);
            robot.m_pPath = nullptr;
            robot.m_bInUse = 0;
        }
        ResetDecals();
        ResetTyreTracks();
        RenderFixture::TearDown();
    }

    // Line-list draws of the overlay, by their line counts.
    std::string Draws() {
        Rec()->calls.clear();
        RenderWorldOverlays(device);
        std::string draws;
        for (const std::string& call : Rec()->calls)
            if (call.rfind("DrawPrimitiveUP LineList ", 0) == 0) draws += call.substr(25) + ";";
        return draws;
    }
};

TEST_F(WorldOverlaysTest, EachLevelDrawsItsLines) {
    // Level 4: one robot with a three-point path; level 5: a tyre strip of two
    // points and one four-cornered decal.
    CRobot& robot = g_world.m_robots[0];
    robot.m_bInUse = 1;
    robot.m_pPath = new GridPath{};
    robot.m_pPath->worldPoints = {Vec3{0, 0, 0}, Vec3{8, 0, 0}, Vec3{8, 0, 8}};
    TyreTrackPoint* first = AddTyreTrack(nullptr, 0, 0, 0);
    if (first) AddTyreTrack(first, 1, 0, 1);
    Decal& decal = g_world.m_decals[0];
    decal.active = 1;
    decal.vertexCount = 4;

    // Lines per draw: the queue's two, then the overlay's own: the cursor cross
    // and the light line (4); at 4 also 3 waypoint crosses, 2 path segments and
    // the facing line (12 more); at 5 the track segment (when tracks are taken
    // yet) and 4 decal edges.
    const std::string atFive = first ? "2 52;9 52;" : "2 52;8 52;";
    const struct {
        float level;
        std::string draws;
    } cases[] = {
        {0.0f, ""}, {1.0f, "2 52;4 52;"}, {2.0f, "2 52;4 52;"}, {4.0f, "2 52;16 52;"}, {5.0f, atFive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ConsoleVariables[GV_RENDER_DEBUGLINES].value = c.level;
        g_pendingLines.count = 4;
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(g_pendingLines.count, 0);  // emptied at every level
    }
}

TEST_F(WorldOverlaysTest, TheLightLineRunsTenUnitsFromTheCursor) {
    LineVertex lines[64];
    int32_t count = 0;
    AddWorldOverlayLines(1, lines, &count, 64);
    ASSERT_EQ(count, 8);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].colour, OVERLAY_CURSOR_CROSS);
    EXPECT_EQ(lines[6].colour, OVERLAY_LIGHT_DIRECTION);
    EXPECT_FLOAT_EQ(lines[6].position[1], 10.0f);
    EXPECT_FLOAT_EQ(lines[7].position[1], 0.0f);
    // A full array takes nothing more.
    count = 60;
    AddWorldOverlayLines(1, lines, &count, 64);
    EXPECT_EQ(count, 60);
}

}  // namespace
