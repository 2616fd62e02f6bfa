// Sprites, the skid-mark ring and the animated-sprite slots.
#include <cmath>

#include "render/sprite_effects.h"
#include "render_fixture.h"

// Checks sprites through globals shared by the whole engine: the skid-mark ring and sprite slots
// in g_spriteEffects, and the vertices that go into render group 0. A typical test creates the
// group, adds marks or sprites, runs the fill pass or the sprite update, then reads the records,
// the vertex count or the recorded device calls. The group has to exist before the fill pass,
// which writes into it.
class SpriteEffectsTest : public RenderFixture {
protected:
    // The globals outlive a test, so each one starts from cleared state. The additive test, for
    // example, leaves its flag at 1, and with the skid-mark variable at 0 the pass would write no
    // vertices.
    void SetUp() override {
        RenderFixture::SetUp();
        g_spriteEffects = SpriteEffects{};
        g_renderGroups = RenderGroupState{};
        AdditiveSpriteFlag = 0;
        ConsoleVariables[GV_SKIDMARKS].value = 1;
    }
    RenderGroup& Group0() { return g_engine.m_renderGroups[0]; }
    // The vertices written into group 0 so far.
    const RenderGroupVertex* Vertices() {
        void* data = nullptr;
        Group0().vertexBuffers[0]->Lock(0, 0, &data, gfx::kLockReadOnly);
        Group0().vertexBuffers[0]->Unlock();
        return static_cast<const RenderGroupVertex*>(data);
    }
};

TEST_F(SpriteEffectsTest, RingUsesEveryRecordBeforeOverwriting) {
    // Each mark links to the one before it; -1 means no link.
    for (int i = 0; i < SKID_MARK_COUNT; i++) ASSERT_EQ(AddSkidMark(i - 1, float(i), 0, 0, 0, 0), i);
    for (const SkidMark& mark : g_spriteEffects.skidMarks) EXPECT_EQ(mark.inUse, 1);
    // The oldest record is taken next, and the result names it.
    EXPECT_EQ(AddSkidMark(SKID_MARK_COUNT - 1, 5, 0, 5, 0, 1), 0);
    EXPECT_EQ(g_spriteEffects.skidMarks[0].link, SKID_MARK_COUNT - 1);
    EXPECT_EQ(AddSkidMark(0, 6, 0, 6, 0, 1), 1);
}

TEST_F(SpriteEffectsTest, MarkPointsAreRotatedAroundTheGroundPoint) {
    // The x offsets are 0.7 and 0.92 either side of 10, giving 9.3, 9.08, 10.7 and 10.92. The
    // height passed in, 99, does not reach the points.
    int index = AddSkidMark(-1, 10.0f, 99.0f, 20.0f, -90.0f, 0);  // heading -90: no rotation
    const SkidMark& m = g_spriteEffects.skidMarks[index];
    const float expected[4][3] = {{9.3f, 0.13f, 20}, {9.08f, 0.13f, 20}, {10.7f, 0.13f, 20}, {10.92f, 0.13f, 20}};
    for (int p = 0; p < 4; p++)
        for (int a = 0; a < 3; a++) EXPECT_NEAR(m.p[p][a], expected[p][a], 1e-4f) << p << "," << a;
    // A quarter turn puts the strips along x.
    index = AddSkidMark(-1, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    const SkidMark& turned = g_spriteEffects.skidMarks[index];
    EXPECT_NEAR(turned.p[0][0], 0.0f, 1e-4f);
    // Heading 0 is 90 degrees from the unrotated -90, so the 0.7 offset moves from x to z; its
    // sign is left open.
    EXPECT_NEAR(std::fabs(turned.p[0][2]), 0.7f, 1e-4f);
}

TEST_F(SpriteEffectsTest, MarksStayDrawnFrameAfterFrame) {
    CreateRenderGroup("reference.bmp", &g_engineCore, 24000, 1, 0);
    // What the rubble routine wrote stays below the strips.
    Group0().vertexCount = 30;
    Group0().savedCount = 30;
    AddSkidMark(-1, 0, 0, 0, 0, 1);
    for (int i = 1; i < 10; i++) AddSkidMark(i - 1, float(i), 0, 0, 0, 0);
    // Each pass must start again from vertex 30. Appending instead would need 300 x 10 x 12 =
    // 36000 vertices, more than the group's 24000.
    for (int frame = 0; frame < 300; frame++) FillSpriteEffectVB(&g_engineCore);
    EXPECT_EQ(Group0().vertexCount, 30 + 10 * SKID_MARK_VERTICES);

    const RenderGroupVertex* v = Vertices() + 30;
    // The first mark has no link: both strips join it to itself.
    const SkidMark& first = g_spriteEffects.skidMarks[0];
    EXPECT_EQ(v[2].x, first.p[0][0]);
    EXPECT_EQ(v[4].x, first.p[1][0]);
    EXPECT_EQ(v[0].colour, SKID_MARK_COLOUR_BROWN);
    EXPECT_EQ(v[0].ny, 1.0f);
    EXPECT_EQ(v[0].u2, 0.0f);
    // The second joins the first.
    const RenderGroupVertex* second = v + SKID_MARK_VERTICES;
    EXPECT_EQ(second[0].colour, SKID_MARK_COLOUR_DARK);
    EXPECT_EQ(second[2].x, first.p[0][0]);
    // A mark has two strips of six vertices, so vertex 8 is the third of the second strip and
    // takes the linked mark's point 2.
    EXPECT_EQ(second[8].z, first.p[2][2]);
}

TEST_F(SpriteEffectsTest, PassStopsBeforeTheGroupLimit) {
    CreateRenderGroup("reference.bmp", &g_engineCore, 40, 1, 0);
    // Five marks need 60 vertices; only whole marks are written, so three fit.
    for (int i = 0; i < 5; i++) AddSkidMark(-1, 0, 0, 0, 0, 0);
    FillSpriteEffectVB(&g_engineCore);
    EXPECT_EQ(Group0().vertexCount, 36);  // a fourth mark would reach 48, over 40
    FillSpriteEffectVB(&g_engineCore);
    EXPECT_EQ(Group0().vertexCount, 36);
}

TEST_F(SpriteEffectsTest, SwitchedOffPassOnlyFreesTheIndexedSlots) {
    CreateRenderGroup("reference.bmp", &g_engineCore, 240, 1, 0);
    AddSkidMark(-1, 0, 0, 0, 0, 0);
    // Slots 0 to 9 are addressed by index and 10 to 19 are handed out on request, so 9 and 10 test
    // the border.
    for (int slot : {0, 9, 10}) g_spriteEffects.sprites[slot].inUse = 1;
    ConsoleVariables[GV_SKIDMARKS].value = 0;
    FillSpriteEffectVB(&g_engineCore);
    EXPECT_EQ(Group0().vertexCount, 0);
    EXPECT_EQ(g_spriteEffects.sprites[0].inUse, 0);
    EXPECT_EQ(g_spriteEffects.sprites[9].inUse, 0);
    EXPECT_EQ(g_spriteEffects.sprites[10].inUse, 1);
}

TEST_F(SpriteEffectsTest, AdditiveSpriteIsSubmittedWithOneOne) {
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 16, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &texture), gfx::kOk);
    for (uint8_t additive : {0, 1}) {
        AdditiveSpriteFlag = additive;
        // Calls from the previous round would otherwise be found by the searches below.
        Rec()->calls.clear();
        DrawSprite(&g_engineCore, nullptr, texture, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFF);
        int draw = Rec()->FindCall("DrawPrimitiveUP");
        ASSERT_GE(draw, 0);
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 1);
        int one = Rec()->FindCall("SetRenderState DestBlend 2");
        // The search starts at the draw, so it finds the blend being put back, not an earlier
        // setting.
        int back = Rec()->FindCall("SetRenderState DestBlend 6", draw);
        if (additive) {
            EXPECT_TRUE(one >= 0 && one < draw);
            EXPECT_GT(back, draw);
        } else {
            EXPECT_EQ(one, -1);
        }
    }
    texture->Release();
}

TEST_F(SpriteEffectsTest, SlotsAreHandedOutAndAnimate) {
    AnimatedSprite sprite{};
    sprite.frameCount = 2;
    sprite.frameInterval = 50;
    // With -1 the first free slot from 10 up is taken; once ten are in use the answer is -1. An
    // index past the last slot, 20, is refused too.
    for (int i = 10; i < 20; i++) ASSERT_EQ(AddSprite(-1, sprite), i);
    EXPECT_EQ(AddSprite(-1, sprite), -1);
    EXPECT_EQ(AddSprite(20, sprite), -1);
    EXPECT_EQ(AddSprite(3, sprite), 3);

    // Frames 0, 1, then the end of a sprite that does not loop.
    for (int step = 0; step < 3; step++) {
        // 60 is longer than the interval of 50, so each update is due a step.
        clock.Advance(60);
        UpdateSprites(&g_engineCore);
    }
    EXPECT_EQ(g_spriteEffects.sprites[10].inUse, 0);
    EXPECT_EQ(g_spriteEffects.liveSprites, 10);
    ResetSpriteEffects(&g_engineCore);
    EXPECT_EQ(g_spriteEffects.sprites[3].inUse, 0);
}
