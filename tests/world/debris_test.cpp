// Debris pieces: the ring of 200, falling and bouncing, rest, and expiry.
#include <gtest/gtest.h>

#include <string>

#include "combat_fixture.h"
#include "models/model.h"

namespace {

using Debris = CombatFixture;

// The lifetime is timed from both sides. The 290 frames of 33.3333 ms add up to about 9667 ms, so
// the piece must still be in use on the last of them; the 400 ms added afterwards bring it to
// about 10067 ms, past the ten seconds.
TEST_F(Debris, APieceFallsBouncesSettlesAndExpiresAfterTenSeconds) {
    SpawnDebris(0, 20, 0, 0.5f, 2.0f, 0.5f, 3, 4);
    const DebrisPiece& piece = g_world.m_debris[0];
    ASSERT_EQ(piece.inUse, 1);
    EXPECT_FLOAT_EQ(piece.position[1], 20.0f - DEBRIS_DROP);  // no gib model: no joint offset
    EXPECT_EQ(piece.drawPart, 3);
    EXPECT_EQ(piece.jointPart, 4);
    EXPECT_EQ(DebrisWriteIndex, 1);

    float highest = piece.position[1];
    bool bounced = false;
    float lastVy = piece.velocity[1];
    for (int frame = 0; frame < 290; ++frame) {
        Advance(33.3333);
        UpdateDebris();
        ASSERT_EQ(piece.inUse, 1) << frame;
        EXPECT_GE(piece.position[1], 0.0f);  // never below the ground
        highest = std::max(highest, piece.position[1]);
        // A bounce shows as the vertical speed turning from falling to rising between two updates,
        // which is why the speed of the previous frame is kept.
        if (lastVy < 0.0f && piece.velocity[1] > 0.0f) bounced = true;
        lastVy = piece.velocity[1];
        EXPECT_FLOAT_EQ(piece.matrix[13], piece.position[1]);
    }
    EXPECT_GT(highest, 20.0f);
    EXPECT_TRUE(bounced);
    EXPECT_FLOAT_EQ(piece.position[1], 0.0f);  // resting on the ground
    EXPECT_EQ(piece.velocity[0], 0.0f);

    Advance(400.0);
    UpdateDebris();
    EXPECT_EQ(piece.inUse, 0);
    EXPECT_EQ(piece.matrix[0], 1.0f);  // cleared back to identity
}

// The sideways speed of 3.0 has no effect either: after five seconds x is still 5, so a piece
// without vertical speed counts as resting even 30 units up.
TEST_F(Debris, APieceThrownWithoutVerticalSpeedStaysWhereItWasThrown) {
    SpawnDebris(5, 30, 5, 3.0f, 0.0f, 3.0f, 0, 0);
    Advance(5000.0);
    UpdateDebris();
    const DebrisPiece& piece = g_world.m_debris[0];
    EXPECT_EQ(piece.inUse, 1);
    EXPECT_FLOAT_EQ(piece.position[0], 5.0f);
    EXPECT_FLOAT_EQ(piece.position[1], 30.0f - DEBRIS_DROP);
}

TEST_F(Debris, The201stPieceReplacesTheFirst) {
    // Each piece gets its own number as x, so a slot can be recognised later: 999 in slot 0 shows
    // the overwrite, and 1 in slot 1 shows that the neighbour was left alone.
    for (int i = 0; i < DEBRIS_PIECE_COUNT; ++i) SpawnDebris(static_cast<float>(i), 10, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(DebrisWriteIndex, 0);
    SpawnDebris(999, 10, 0, 0, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(g_world.m_debris[0].position[0], 999.0f);
    EXPECT_FLOAT_EQ(g_world.m_debris[1].position[0], 1.0f);
    EXPECT_EQ(DebrisWriteIndex, 1);
    ClearAllDebris();
    EXPECT_EQ(DebrisWriteIndex, 0);
    for (const DebrisPiece& piece : g_world.m_debris) EXPECT_EQ(piece.inUse, 0);
}

TEST_F(Debris, APieceStartsAtTheJointOfItsGroupInTheGibModel) {
    CModel gibs;
    ASSERT_EQ(gibs.LoadMS3D((std::string(BX_GAME_DIR) + "/data/models/GangsterGibs.ms3d").c_str()), 1);
    // The global points at a local model, so it has to be null again before the test returns, or
    // later spawns would read a destroyed object.
    DebrisGibModel = &gibs;
    SpawnDebris(10, 10, 10, 0, 1, 0, 0, 0);   // piece 0: the head, 1.7 up
    SpawnDebris(10, 10, 10, 0, 1, 0, 3, 3);   // piece 3: 0.3 to the side, 1.4 up
    SpawnDebris(10, 10, 10, 0, 1, 0, 0, 99);  // no such group: no offset
    DebrisGibModel = nullptr;
    EXPECT_FLOAT_EQ(g_world.m_debris[0].position[1], 10.0f + 1.7f - DEBRIS_DROP);
    EXPECT_FLOAT_EQ(g_world.m_debris[1].position[0], 10.3f);
    EXPECT_FLOAT_EQ(g_world.m_debris[1].position[1], 10.0f + 1.4f - DEBRIS_DROP);
    EXPECT_FLOAT_EQ(g_world.m_debris[2].position[1], 10.0f - DEBRIS_DROP);
}

}  // namespace
