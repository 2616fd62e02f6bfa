// The render-group table: creation, the refill rule, emptying, drawing and the
// vertex declarations, on the recording device.
#include <iterator>
#include <string>

#include "render/render_groups.h"
#include "render_fixture.h"

// Tests the render-group table from the bare refill decision up to drawing. The first test calls
// the decision with plain values; the others use a fixture with a recording device and a virtual
// clock. Groups are created into g_engine.m_renderGroups, a frame update empties some of them,
// locking and unlocking adds vertices, and drawing turns the count into triangles. The update
// leaves its decision in g_renderGroups.staticRefill, which the tests read after each frame.
TEST(RenderGroupRefill, DecidesByTurnDistanceTimeAndForce) {
    // The last refill was at 1000 ms, at (100, 5, -50) with yaw 90, and the cases depart from
    // that. The limits are inclusive: 20 units, 25 degrees (90 to 65) and 1500 ms (1000 to 2500)
    // are due, while 19, 24.9 and 1499 are not. Distance is judged per axis: 19 on all three is
    // about 32.9 in a straight line and still not due.
    const RenderGroupRefill last{1000.0, {100.0f, 5.0f, -50.0f}, 90.0f};
    struct Case {
        const char* what;
        float pos[3];
        float yaw;
        double now;
        bool forced;
        bool due;
    } cases[] = {
        {"still", {100, 5, -50}, 90, 1000, false, false},
        {"19 on every axis", {119, 24, -31}, 90, 1000, false, false},
        {"20 on x", {120, 5, -50}, 90, 1000, false, true},
        {"20 back on z", {100, 5, -70}, 90, 1000, false, true},
        {"20 on y", {100, 25, -50}, 90, 1000, false, true},
        {"turn of 24.9", {100, 5, -50}, 114.9f, 1000, false, false},
        {"turn of 25", {100, 5, -50}, 65, 1000, false, true},
        {"1499 ms", {100, 5, -50}, 90, 2499, false, false},
        {"1500 ms", {100, 5, -50}, 90, 2500, false, true},
        {"forced", {100, 5, -50}, 90, 1000, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderGroupRefillDue(last, c.pos, c.yaw, c.now, c.forced), c.due) << c.what;
}

class RenderGroups : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The state is global and would otherwise carry the last refill and the zoom value from
        // one test into the next.
        g_renderGroups = RenderGroupState{};
    }
    // Sets only the counts and writes nothing to the vertex buffers, which is enough to see which
    // groups an update empties.
    void Fill(int index, int vertices) {
        RenderGroup& g = g_engine.m_renderGroups[index];
        g.vertexCount = vertices;
        g.savedCount = vertices;
        g.requestedVertices = vertices;
    }
    // Runs frames with the camera still, ms apart; returns how many refilled.
    int Frames(int count, double ms) {
        // The clock moves before each update, so a frame sees its own step. The flag is 1 on a
        // frame that refilled and 0 otherwise, so adding it up counts the refills.
        int refills = 0;
        for (int i = 0; i < count; i++) {
            clock.Advance(ms);
            UpdateRenderGroups(&g_engineCore);
            refills += g_renderGroups.staticRefill;
        }
        return refills;
    }
};

TEST_F(RenderGroups, FixedRowsAreCreatedInOrderAndLogged) {
    std::string log = Logged([] { CreateRenderGroups(&g_engineCore); });
    EXPECT_EQ(g_engine.m_renderGroupCount, RENDER_GROUP_FIXED_COUNT);
    // The loading screen moves on before the first row, after row 8 and after the last.
    const size_t steps[] = {log.find("[6%] Creating Render Groups..."),
                            log.find("render group (0) "),
                            log.find("render group (8) "),
                            log.find("[7%] Creating Render Groups..."),
                            log.find("render group (9) "),
                            log.find("render group (19) "),
                            log.find("[11%] Finished Creating Render Groups...")};
    for (size_t i = 0; i < std::size(steps); ++i) {
        // A missing text gives npos, the largest size_t, which would pass the order check below as
        // a later step, so presence is asserted first.
        ASSERT_NE(steps[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(steps[i - 1], steps[i]) << i;
        }
    }
    EXPECT_NE(
        log.find("CGameEngine::[Creating dynamic render group (6) bound to 'data\\textures\\environment\\sky.tga' "
                 "(233 tri limit)]"),
        std::string::npos);
    EXPECT_NE(log.find("CGameEngine::[Creating static render group (8) bound to 'data\\textures\\LOD1\\Grass_Tile.tga' "
                       "(8333 tri limit)]"),
              std::string::npos);
    EXPECT_EQ(g_renderGroups.waterGroup, RENDER_GROUP_WATER);
    EXPECT_EQ(g_renderGroups.distantGrassGroup, RENDER_GROUP_DISTANT_GRASS);
    const RenderGroup& burned = g_engine.m_renderGroups[RENDER_GROUP_BURNED_METAL];
    EXPECT_EQ(burned.vertexLimit, 80000);
    EXPECT_EQ(burned.storedVertexLimit, 80000);
    ASSERT_NE(burned.vertexBuffers[0], nullptr);
    // Each vertex takes 52 bytes, so this row's first buffer holds 4,160,000 bytes.
    EXPECT_EQ(burned.vertexBuffers[0]->GetLength(), 80000u * 52u);
    EXPECT_EQ(burned.vertexBuffers[0]->GetFvf(), RENDER_GROUP_FVF);
    // Creating them again starts from an empty table.
    CreateRenderGroups(&g_engineCore);
    EXPECT_EQ(g_engine.m_renderGroupCount, RENDER_GROUP_FIXED_COUNT);
}

TEST_F(RenderGroups, TableRefusesGroupsBeyondItsEnd) {
    // Each call must return the next free index, so this loop fills the table to its last slot.
    // The call after it gets -1 and leaves the count alone.
    for (int i = 0; i < RENDER_GROUP_COUNT; i++)
        ASSERT_EQ(CreateRenderGroup("reference.bmp", &g_engineCore, 3, 1, 0), i);
    int refused = 0;
    std::string log = Logged([&] { refused = CreateRenderGroup("late.tga", &g_engineCore, 3, 1, 0); });
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(g_engine.m_renderGroupCount, RENDER_GROUP_COUNT);
    EXPECT_NE(log.find("'late.tga' not created"), std::string::npos);
}

TEST_F(RenderGroups, FrameUpdateEmptiesByKind) {
    CreateRenderGroups(&g_engineCore);
    ConsoleVariables[GV_SKIDMARKS].value = 0;
    // One frame runs before the counts are filled, so that a refill due at the start cannot empty
    // them in the update being tested.
    Frames(1, 0);
    for (int i = 0; i < RENDER_GROUP_FIXED_COUNT; i++) Fill(i, 30);
    // With the camera still, 100 ms is well short of the 1500 ms interval, so this update must
    // empty the sky but leave the grass alone.
    clock.Advance(100);
    UpdateRenderGroups(&g_engineCore);
    ASSERT_EQ(g_renderGroups.staticRefill, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_REFERENCE].vertexCount, 30);  // row 0 is kept
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_SKY].vertexCount, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_SKY].requestedVertices, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_GRASS].vertexCount, 30);

    // Exactly 20 units on one axis reaches the distance limit, so a refill is due although the
    // clock has not moved.
    g_engine.m_camPos[0] += 20.0f;
    UpdateRenderGroups(&g_engineCore);
    ASSERT_EQ(g_renderGroups.staticRefill, 1);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_GRASS].vertexCount, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_GRASS].savedCount, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_WATER].vertexCount, 30);  // the water keeps its triangles
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_REFERENCE].vertexCount, 30);
    EXPECT_EQ(g_renderGroups.currentBuffer, 0);
}

TEST_F(RenderGroups, StillCameraRefillsEveryInterval) {
    Frames(1, 0);
    // 16 frames of 100 ms: one refill, when 1500 ms have passed.
    EXPECT_EQ(Frames(16, 100), 1);
    // The interval runs from the last refill, near the end of the run above, so it comes due once
    // near the end of this run too. Sixteen frames cover 1600 ms, too little for a second refill.
    EXPECT_EQ(Frames(16, 100), 1);
}

TEST_F(RenderGroups, MovingZoomForcesARefillEveryFrame) {
    struct Case {
        // Only a zoom strictly between 0 and 1 counts as moving; both end values leave the normal
        // rule in charge.
        float zoom;
        int refills;
    } cases[] = {{0.5f, 10}, {0.0f, 0}, {1.0f, 0}};
    for (const Case& c : cases) {
        // The 2000 ms step uses up the timed refill, so the short frames that follow, 110 ms in
        // all, cannot reach the interval and only the zoom can cause a refill.
        Frames(1, 2000);  // settle: refill, then the zoom's force takes over
        g_renderGroups.zoomValue = c.zoom;
        // This frame's result is not counted, which keeps the change of zoom itself out of the ten
        // frames measured next.
        Frames(1, 10);
        EXPECT_EQ(Frames(10, 10), c.refills) << c.zoom;
        g_renderGroups.zoomValue = 0.0f;
        Frames(1, 10);
    }
}

TEST_F(RenderGroups, DrawUsesCountOverThreeTriangles) {
    int index = CreateRenderGroup("reference.bmp", &g_engineCore, 30, 1, 0);
    RenderGroup& g = g_engine.m_renderGroups[index];
    // A new group has no vertices, and drawing it must not issue an empty draw call.
    DrawRenderGroup(device, &g);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive "), 0);

    int32_t room = 0;
    // The lock reports how many vertices still fit: all 30 in an empty group. Unlocking with 4
    // keeps 3, which is drawn as 3 / 3 = 1 triangle from vertex 0.
    RenderGroupVertex* v = LockRenderGroup(&g, &room);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(room, 30);
    v[0] = v[1] = v[2] = v[3] = RenderGroupVertex{};
    UnlockRenderGroup(&g, 4);  // whole triangles only
    EXPECT_EQ(g.vertexCount, 3);
    DrawRenderGroup(device, &g);
    EXPECT_EQ(Rec()->CountCalls("SetStreamSource 0 "), 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 1"), 1);

    // A full group has no room, so the lock returns null with room 0, and no unlock follows it.
    g.vertexCount = 30;
    EXPECT_EQ(LockRenderGroup(&g, &room), nullptr);
    EXPECT_EQ(room, 0);
}

TEST_F(RenderGroups, DeclarationsDescribeBothVertices) {
    CreateVertexDeclarations(&g_engineCore);
    ASSERT_NE(g_renderGroups.vertDecl, nullptr);
    ASSERT_NE(g_renderGroups.skinnedMeshDecl, nullptr);
    gfx::VertexElement e[gfx::kMaxVertexElements];
    ASSERT_EQ(g_renderGroups.vertDecl->GetElements(e, gfx::kMaxVertexElements), 6);
    EXPECT_EQ(e[2].offset, 24);
    EXPECT_EQ(e[2].type, gfx::DeclType::Color);
    // The last element starts at byte 44, which leaves 8 bytes of the 52-byte vertex that the
    // group buffers are sized by.
    EXPECT_EQ(e[5].offset, 44);
    EXPECT_EQ(e[5].usageIndex, 2);
    // The same array is filled again here, so the checks on the first declaration have to come
    // before this call.
    ASSERT_EQ(g_renderGroups.skinnedMeshDecl->GetElements(e, gfx::kMaxVertexElements), 6);
    EXPECT_EQ(e[2].usage, gfx::DeclUsage::BlendIndices);
    EXPECT_EQ(e[5].offset, 48);
    EXPECT_EQ(e[5].type, gfx::DeclType::Float4);
    // Made again, the old ones are released first.
    CreateVertexDeclarations(&g_engineCore);
    // Nothing is released here because the fixture's TearDown releases the declarations before the
    // device.
    EXPECT_NE(g_renderGroups.vertDecl, nullptr);
}
