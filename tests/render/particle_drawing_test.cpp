// The camera-facing quads of particles, light shafts, headlight beams and
// tracers, and the decal and tyre-track draws, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/world_host.h"
#include "models/model.h"
#include "render/decal_render.h"
#include "render/light_shafts_render.h"
#include "render/particle_quads.h"
#include "render/particles.h"
#include "render/particles_render.h"
#include "render/render_fixture.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/world_objects.h"

namespace {

// Checks the effects drawn as camera-facing quads, and the decals and tyre tracks on the ground.
// Quads pass through one shared array: AddBillboardQuad appends six vertices and advances its
// pending count, and the callers above it draw what has gathered. Tests read the vertices straight
// from that array or count the draws on the recording device. As pending outlives a call, it must
// be set to 0 before a test reads vertices from the front. Particles, projectiles, decals and
// robots are globals too, so tests reset or restore what they use.
class ParticleDrawing : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or failure in the base only returns from the base's own SetUp, so it has to be
        // asked for here before the world is touched.
        if (IsSkipped() || HasFailure()) return;
        InstallWorldHost(&g_engine);
        ResetParticles(&g_particlePool);
        for (Projectile& p : g_world.m_projectiles) p = Projectile{};
        ResetDecals();
        BillboardVertexArray.pending = 0;
        effect = CreatePlainSceneEffect();
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        // Null when SetUp left early. Otherwise the test holds this reference and gives it up
        // before the base fixture is taken down.
        if (effect) effect->Release();
        RenderFixture::TearDown();
    }
    // Adds a pure red particle on the x axis, so tests can tell particles apart by x and expect
    // one known colour.
    static void Emit(uint8_t kind, float x, float size) {
        ParticleDesc s{};
        s.position[0] = x;
        s.colour[0] = 1.0f;
        s.kind = kind;
        s.size = size;
        EmitParticle(&g_particlePool, s);
    }
    gfx::Effect* effect = nullptr;
};

TEST(BillboardQuads, ColoursConvertClampedToBytes) {
    struct Case {
        float r, g, b, a;
        uint32_t argb;
    };
    // Channels are clamped to 0..1, then scaled by 255 and rounded: 0.5 gives 127.5 and so 0x80,
    // 0.2 gives 51 (0x33), 0.998 gives 254.49 and so 0xFE, and 0.001 gives 0.255 and so 0.
    const Case cases[] = {
        {1.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0080u},
        {2.0f, -1.0f, 0.0f, 5.0f, 0xFFFF0000u},
        {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u},
        {0.2f, 0.4f, 0.6f, 0.8f, 0xCC336699u},
        // Not a number is 0; each channel rounds to the nearest byte on its own.
        {std::nanf(""), 0.998f, 0.001f, 0.5f, 0x80000000u | 0xFE00u},
        {0.9999f, std::nanf(""), -0.0f, std::nanf(""), 0x00FF0000u},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourToArgb(c.r, c.g, c.b, c.a), c.argb);
}

TEST(BillboardQuads, AQuadTurnsAboutItsLineTowardTheEye) {
    // Whatever an earlier batch left in the array is overwritten whole.
    std::memset(BillboardVertexArray.vertices, 0xFF, 6 * sizeof(RenderGroupVertex));
    BillboardVertexArray.pending = 0;
    // The line is upright and the eye looks along z, so the quad widens at right angles to both,
    // along x. The width passed is half the quad's: 1 puts the edges at -1 and 1.
    const float top[3] = {0.0f, 2.0f, 0.0f}, bottom[3] = {0.0f, 0.0f, 0.0f}, eye[3] = {0.0f, 1.0f, 10.0f};
    ASSERT_TRUE(AddBillboardQuad(top, bottom, 1.0f, 0xFF00FF00u, QuadRect{0.5f, 0.0f, 1.0f, 0.5f}, eye));
    ASSERT_EQ(BillboardVertexArray.pending, 6);
    // Seen from +z, an upright quad spreads along x.
    const struct {
        float x, y, u, v;
    } expected[6] = {{-1, 2, 0.5f, 0},   {1, 2, 0.5f, 0.5f}, {-1, 0, 1, 0},
                     {1, 2, 0.5f, 0.5f}, {-1, 0, 1, 0},      {1, 0, 1, 0.5f}};
    // Two triangles share the edge from vertex 1 to vertex 2, which are repeated as 3 and 4. The
    // texture's u runs along the line from top to bottom and v runs across it.
    for (int i = 0; i < 6; ++i) {
        const RenderGroupVertex& v = BillboardVertexArray.vertices[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(v.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(v.y, expected[i].y, 1e-5f);
        EXPECT_NEAR(v.z, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(v.u0, expected[i].u);
        EXPECT_FLOAT_EQ(v.v0, expected[i].v);
        EXPECT_FLOAT_EQ(v.ny, 1.0f);
        EXPECT_EQ(v.colour, 0xFF00FF00u);
        // The fill with 0xFF bytes above turns each float into a NaN, which equals nothing, so a
        // field the quad fails to write cannot pass as 0.
        const float unused[6] = {v.nx, v.nz, v.u1, v.v1, v.u2, v.v2};
        for (float f : unused) EXPECT_EQ(f, 0.0f);
    }
    // A full batch refuses, and a quad of no length gives finite vertices.
    BillboardVertexArray.pending = BILLBOARD_VERTEX_LIMIT - 5;
    EXPECT_FALSE(AddBillboardQuad(top, bottom, 1.0f, 0, FULL_QUAD_RECT, eye));
    BillboardVertexArray.pending = 0;
    // Both ends are the same point, so the line has no direction to normalise. The quad is still
    // added, and its first vertex stays at x = 0.
    EXPECT_TRUE(AddBillboardQuad(top, top, 1.0f, 0, FULL_QUAD_RECT, eye));
    EXPECT_FLOAT_EQ(BillboardVertexArray.vertices[0].x, 0.0f);
    BillboardVertexArray.pending = 0;
}

TEST_F(ParticleDrawing, ParticlesGoToTheirBatchByKindAndLargeBatchesAreDrawnInParts) {
    const float eye[3] = {0.0f, 0.0f, 50.0f};
    Emit(PARTICLE_KIND_SMOKE, 0.0f, 2.0f);
    Emit(PARTICLE_KIND_FLASH, 1.0f, 2.0f);
    Emit(PARTICLE_KIND_BLOOD, 2.0f, 2.0f);  // counted, never drawn
    Emit(PARTICLE_KIND_DUST, 3.0f, 2.0f);
    Emit(PARTICLE_KIND_TRAIL, 4.0f, 2.0f);
    // The flag picks the batch: both calls walk the same pool, and each adds only the particles
    // that belong to it.
    EXPECT_EQ(AddParticleQuads(g_particlePool, false, eye), 3);
    EXPECT_FLOAT_EQ(BillboardVertexArray.vertices[0].u0, 0.5f);       // smoke's rectangle
    // Quads follow the order of emission at six vertices each, so the flash, emitted second,
    // starts at vertex 6.
    EXPECT_FLOAT_EQ(BillboardVertexArray.vertices[6].u0, 0.125f);     // the flash's
    EXPECT_EQ(BillboardVertexArray.vertices[0].colour, 0xFFFF0000u);  // life 1 is full alpha
    BillboardVertexArray.pending = 0;
    EXPECT_EQ(AddParticleQuads(g_particlePool, true, eye), 1);
    BillboardVertexArray.pending = 0;

    // 1,000 smoke particles: 6,000 vertices flushed just past every 3,000.
    ResetParticles(&g_particlePool);
    for (int i = 0; i < 1000; ++i) Emit(PARTICLE_KIND_SMOKE, float(i), 1.0f);
    const int before = Rec()->CountCalls("DrawPrimitiveUP");
    EXPECT_EQ(AddParticleQuads(g_particlePool, false, eye), 1000);
    // Quad 501 brings the count to 3,006, past 3,000, and causes the one draw. The other 499 quads
    // make 2,994 vertices, which stay pending for the caller to draw.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP") - before, 1);
    EXPECT_LE(BillboardVertexArray.pending, PARTICLE_BATCH_FLUSH);
    BillboardVertexArray.pending = 0;
}

TEST_F(ParticleDrawing, RenderParticlesDrawsTracersAndParticlesAndCountsTheirQuads) {
    Emit(PARTICLE_KIND_SMOKE, 0.0f, 2.0f);
    Emit(PARTICLE_KIND_DUST, 0.0f, 2.0f);
    struct Shot {
        int32_t kind;
        float brightness;
    };
    // Kind 6 has a brightness of 0 and is still expected to be drawn, so brightness alone does not
    // rule a shot out.
    const Shot shots[] = {{0, 255.0f}, {1, 255.0f}, {2, 255.0f}, {3, 255.0f}, {4, 200.0f}, {5, 100.0f}, {6, 0.0f}};
    for (int i = 0; i < 7; ++i) {
        Projectile& p = g_world.m_projectiles[i];
        p.m_bInUse = 1;
        p.m_iKind = shots[i].kind;
        p.m_fAlpha = shots[i].brightness;
        p.m_vDirection[0] = 3.0f;
        p.m_vPosition[1] = 5.0f;
    }
    // A copy of a shot that is drawn, so only the in-use value of 2 can keep it out of the count.
    g_world.m_projectiles[7] = g_world.m_projectiles[0];
    g_world.m_projectiles[7].m_bInUse = 2;  // only 1 counts as in flight
    const int before = Rec()->CountCalls("DrawPrimitiveUP");
    // Kinds 0, 4, 5 and 6 and the two particles; kinds 1 to 3 never.
    EXPECT_EQ(RenderParticles(effect), 6);
    // Six quads in six draws: here no two of them share a call.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP") - before, 6);
    EXPECT_GE(Rec()->FindCall("SetRenderState ZWriteEnable 1"), 0);
}

TEST_F(ParticleDrawing, TracerAndFlareShapes) {
    const float eye[3] = {0.0f, 100.0f, 0.0f};
    Projectile shots[2]{};
    shots[0].m_bInUse = 1;
    shots[0].m_iKind = 0;
    shots[0].m_fAlpha = 127.5f;
    shots[0].m_vDirection[2] = 10.0f;
    shots[1].m_bInUse = 1;
    shots[1].m_iKind = 6;
    shots[1].m_fAlpha = 0.0f;
    // The running count sits in the shared array and SetUp resets only pending, so it is zeroed by
    // hand before tracers are drawn.
    BillboardVertexArray.quadCount = 0;
    EXPECT_EQ(DrawTracers(effect, device, shots, 2, 0.0, eye), 2);

    struct FlareCase {
        double age;
        float size;
    };
    // The size grows by 0.004 for each unit of age from 1.2, so 1500 gives 1.2 + 6 = 7.2. It stops
    // at 13.2, reached at 3000, and an age of 60000 adds nothing.
    const FlareCase flares[] = {{0.0, 1.2f}, {1500.0, 7.2f}, {3000.0, 13.2f}, {60000.0, 13.2f}};
    for (const FlareCase& f : flares) EXPECT_NEAR(FlareSize(false, f.age), f.size, 1e-4f);
    // With the flag set the growth does not apply: at age 10 it would give 1.24, not 150.
    EXPECT_FLOAT_EQ(FlareSize(true, 10.0), 150.0f);
}

TEST_F(ParticleDrawing, ShaftsHangFromTheJointsAndBeamsFallBackToJointZero) {
    CModel model;
    model.m_NumJoints = 3;
    model.m_pJoints = new ModelJoint[3];
    std::strcpy(model.m_pJoints[0].m_Name, "root");
    std::strcpy(model.m_pJoints[1].m_Name, "headlight2");
    model.m_pJoints[0].m_LocalPosition = Vec3{1.0f, 2.0f, 3.0f};
    model.m_pJoints[1].m_LocalPosition = Vec3{0.0f, 4.0f, 0.0f};
    model.m_pJoints[2].m_LocalPosition = Vec3{5.0f, 0.0f, 0.0f};
    const float eye[3] = {0.0f, 0.0f, 500.0f};
    const float point[3] = {100.0f, 50.0f, 0.0f};
    BillboardVertexArray.pending = 0;
    // Joint 0 carries no shaft, which leaves two quads for a model of three joints.
    EXPECT_EQ(AddLightShafts(point, &model, eye), 2);  // joints 1 and 2 of the three
    // The first shaft runs from 35 below joint 1 up to it.
    EXPECT_NEAR(BillboardVertexArray.vertices[0].y, 54.0f - 35.0f, 1e-4f);
    EXPECT_NEAR(BillboardVertexArray.vertices[2].y, 54.0f, 1e-4f);

    BillboardVertexArray.pending = 0;
    Matrix4x4 identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    const float at[3] = {10.0f, 0.0f, 10.0f}, forward[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(AddHeadlightBeams(at, identity, forward, &model, eye), 2);
    // "headlight1" is missing: its beam starts at joint 0.
    const RenderGroupVertex* v = BillboardVertexArray.vertices;
    // Vertices 2 and 5 are the two corners at the lamp end. Their mean lies on the beam's axis
    // whatever its width, here at 10 + 1 = 11, the robot's x plus joint 0's.
    EXPECT_NEAR((v[2].x + v[5].x) * 0.5f, 11.0f, 1e-4f);
    EXPECT_NEAR((v[2].y + v[5].y) * 0.5f, 2.0f, 1e-4f);
    // ...and reaches 20 units ahead, 3 units down.
    EXPECT_NEAR((v[0].z + v[1].z) * 0.5f, 13.0f + 20.0f, 1e-4f);
    EXPECT_NEAR((v[0].y + v[1].y) * 0.5f, 2.0f - 3.0f, 1e-4f);
    BillboardVertexArray.pending = 0;
}

// The shafts hang over the first two command points from row 8's joints; each
// robot with its lights on adds its two beams, the others none.
TEST_F(ParticleDrawing, ShaftsOverTheCommandPointsAndBeamsOfLitRobots) {
    CModel model;
    model.m_NumJoints = 4;
    model.m_pJoints = new ModelJoint[4];
    std::strcpy(model.m_pJoints[1].m_Name, "headlight1");
    std::strcpy(model.m_pJoints[2].m_Name, "headlight2");
    // The rows are global and are about to point at a model local to this test, so they are saved
    // here and restored before it goes out of scope.
    const RobotModelRecord savedRows[2] = {RobotModel[LIGHT_SHAFT_MODEL_ROW], RobotModel[3]};
    RobotModel[LIGHT_SHAFT_MODEL_ROW].m_pModel = &model;
    RobotModel[3].m_pModel = &model;
    CommandPoints[0].position = Vec3{100.0f, 10.0f, 0.0f};
    CommandPoints[1].position = Vec3{-100.0f, 10.0f, 0.0f};
    const float eye[3] = {0.0f, 50.0f, 300.0f};
    struct Case {
        uint8_t inUse, lights;
        int32_t quads;
    };
    // Three shaft joints (1 .. 3) over two points: 6 quads; a lit robot adds 2.
    const Case cases[] = {{1, 1, 8}, {1, 0, 6}, {0, 1, 6}};
    for (const Case& c : cases) {
        // All robots are switched off first, so only robot 5 can add beams to the shafts' six
        // quads.
        for (CRobot& robot : g_world.m_robots) robot.m_bInUse = 0;
        CRobot& robot = g_world.m_robots[5];
        robot.m_bInUse = c.inUse;
        robot.m_bLightOn = c.lights;
        // The robot's first part names the row whose model supplies the headlight joints.
        robot.m_Parts[0].m_iModel = 3;
        robot.m_vForward = Vec3{0.0f, 0.0f, 1.0f};
        // A failed EXPECT does not end the test, so the lines that restore the global rows still
        // run.
        EXPECT_EQ(DrawLightShaftsAndBeams(effect, device, eye), c.quads) << int(c.inUse) << int(c.lights);
    }
    g_world.m_robots[5].m_bInUse = 0;
    g_world.m_robots[5].m_bLightOn = 0;
    RobotModel[LIGHT_SHAFT_MODEL_ROW] = savedRows[0];
    RobotModel[3] = savedRows[1];
    BillboardVertexArray.pending = 0;
}

TEST_F(ParticleDrawing, DecalsDrawOncePerKindAndTracksOnlyBetweenJoinedPoints) {
    CTextureSlot scorch, blood, hole;
    g_effectDrawTextures = EffectDrawTextures{};
    g_effectDrawTextures.scorch = &scorch;
    g_effectDrawTextures.blood = &blood;
    g_effectDrawTextures.bulletHole = &hole;
    std::memset(g_heightGrid.heights, 20, sizeof(g_heightGrid.heights));
    AddDecal(0.0f, 20.0f, 0.0f, 2.0f, 2.0f, 1);
    AddDecal(5.0f, 20.0f, 0.0f, 2.0f, 2.0f, 3);
    AddDecal(9.0f, 20.0f, 0.0f, 2.0f, 2.0f, 1);
    AddDecal(9.0f, 20.0f, 9.0f, 2.0f, 2.0f, 7);  // no gang colours: not drawn
    int before = Rec()->CountCalls("DrawPrimitiveUP");
    // Triangles are counted: three of the four decals are drawn at two triangles each, and kind 7
    // adds none.
    EXPECT_EQ(RenderDecals(effect), 6);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP") - before, 2);  // kinds 1 and 3
    // The two decals of kind 1 share one call of 4 triangles. 52 is the vertex size in bytes:
    // twelve floats and a four-byte colour.
    EXPECT_GE(Rec()->FindCall("DrawPrimitiveUP TriangleList 4 52"), 0);

    // A lone point draws nothing; a joined one draws one strip.
    TyreTrackPoint* first = AddTyreTrack(nullptr, 0.0f, 20.0f, 0.0f);
    before = Rec()->CountCalls("DrawPrimitiveUP");
    EXPECT_EQ(RenderTyreTracks(effect), 0);
    // Passing the previous point joins the new one to it, and a strip needs such a pair.
    AddTyreTrack(first, 0.0f, 20.0f, 1.0f);
    AddTyreTrack(first, 0.0f, 20.0f, 2.0f);  // the same previous again starts anew
    EXPECT_EQ(RenderTyreTracks(effect), 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP") - before, 1);

    // One reset empties both the decals and the tyre tracks, as the two zero counts show.
    ResetDecals();
    EXPECT_EQ(RenderDecals(effect), 0);
    EXPECT_EQ(RenderTyreTracks(effect), 0);
    g_effectDrawTextures = EffectDrawTextures{};  // the slots above end with this test
}

TEST(GangDecals, BytesFromThePeerNeverIndexPastTheTables) {
    const float colours[2][4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    CTextureSlot symbols[3];
    // Kinds 4 to 9 read entries 0 to 5 of the two byte lists: the first names a colour row, of
    // which there are 2, and the second a symbol slot, of which there are 3. A number past its
    // table falls back to 0.
    GangDecalSource source{colours, 2, symbols, 3, true, {1, 9, 0, 0, 0, 0}, {2, 0, 200, 0, 0, 0}};
    struct Case {
        int32_t kind;
        bool connected;
        uint32_t colour;
        int32_t slot;
    };
    const Case cases[] = {
        {4, true, 0xFF00FF00u, 2},   // row 1, slot 2
        {5, true, 0xFFFF0000u, 0},   // row 9 names no colour: row 0
        {6, true, 0xFFFF0000u, 0},   // slot 200 names no symbol: slot 0
        {4, false, 0xFFFF0000u, 0},  // off line: row 0 and slot 0
    };
    for (const Case& c : cases) {
        source.connected = c.connected;
        // Starting values that no case expects, so a result left unwritten shows up as a mismatch.
        uint32_t colour = 0;
        int32_t slot = -1;
        ASSERT_TRUE(GangDecalLook(source, c.kind, &colour, &slot));
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(slot, c.slot);
    }
    uint32_t colour;
    int32_t slot;
    // Kinds 3 and 10 lie just outside 4 to 9 and must be refused, as they have no entry in the
    // six-byte lists.
    EXPECT_FALSE(GangDecalLook(source, 3, &colour, &slot));
    EXPECT_FALSE(GangDecalLook(source, 10, &colour, &slot));
}

}  // namespace
