/*
 * Follows loose bodies from CHavok::AddRigidBody to their removal. Adding a body fills the row at
 * NextRigidBodySlot and moves that index on round a ring, so a full ring gives up its oldest body;
 * a body that leaves the world cube frees its row earlier. Convex shapes come from ShapeCache,
 * which outlasts a world reset, and a model that yields no shape takes no row. The tests start
 * from a fresh world and compare the slots, the world's body count, reference counts and console
 * lines.
 */
#include <gtest/gtest.h>

#include "physics/physics_fixture.h"

using namespace physics_test;

TEST_F(PhysicsFixture, The129thLooseBodyReusesRowZero) {
    CHavok::ResetWorld();
    // The world already holds the ground, so counts are taken relative to this.
    const int ground = World()->BodyCount();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 100.0f, 0.0f});
    phys::Body* first = RigidBodySlots[0].body;
    ASSERT_NE(first, nullptr);
    first->AddReference();  // kept to see it leave the world
    for (int i = 1; i < RIGID_BODY_SLOT_COUNT; ++i) {
        // Lays the bodies out 16 to a row, 4 units apart: i = 17 lands at x = 4, z = 4.
        CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{(i % 16) * 4.0f, 100.0f, (i / 16) * 4.0f});
    }
    EXPECT_EQ(NextRigidBodySlot, 0);
    EXPECT_EQ(World()->BodyCount(), ground + RIGID_BODY_SLOT_COUNT);
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{-50.0f, 100.0f, 0.0f});
    // The extra reference keeps the first body's memory in use, so the new body cannot have the
    // same address and this comparison means something.
    EXPECT_NE(RigidBodySlots[0].body, first);
    EXPECT_EQ(RigidBodySlots[0].modelIndex, MANY_TRIANGLE_MODEL);
    EXPECT_EQ(first->GetWorld(), nullptr);
    // Only the test's own reference is left, so both the world and the slot have let go of theirs.
    EXPECT_EQ(first->ReferenceCount(), 1);
    EXPECT_EQ(NextRigidBodySlot, 1);
    EXPECT_EQ(World()->BodyCount(), ground + RIGID_BODY_SLOT_COUNT);
    first->RemoveReference();
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(PhysicsFixture, LooseBodyTakesTheImpulseOverItsMass) {
    CHavok::ResetWorld();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{10.0f, 0.0f, -25.0f}, phys::Vec3{0.0f, 100.0f, 0.0f});
    const phys::Body* body = RigidBodySlots[0].body;
    ASSERT_NE(body, nullptr);
    // Velocity is impulse over mass: 10 / 5 = 2 along x and -25 / 5 = -5 along z.
    EXPECT_FLOAT_EQ(body->LinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(body->LinearVelocity().z, -5.0f);
    EXPECT_FLOAT_EQ(body->Mass(), 5.0f);
    EXPECT_FLOAT_EQ(body->Restitution(), 0.0f);
    EXPECT_TRUE(body->IsActive());
}

// A body pushed out of the world cube is removed by the kit and its row freed;
// the row's later reuse removes nothing twice.
TEST_F(PhysicsFixture, BodyPushedOutOfTheCubeIsForgotten) {
    CHavok::ResetWorld();
    const int ground = World()->BodyCount();
    // An impulse of 15000 on a mass of 5 gives 3000 units/s along x, which carries the body out of
    // the cube within the ten steps below. The second body has no impulse and must survive.
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{5.0f * 3000.0f, 0.0f, 0.0f}, phys::Vec3{1900.0f, 100.0f, 0.0f});
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 100.0f, 0.0f});
    for (int i = 0; i < 10; ++i) {
        CHavok::Step();
    }
    EXPECT_EQ(RigidBodySlots[0].body, nullptr);
    EXPECT_EQ(RigidBodySlots[0].modelIndex, -1);
    EXPECT_NE(RigidBodySlots[1].body, nullptr);
    EXPECT_EQ(World()->BodyCount(), ground + 1);
    EXPECT_EQ(ShapeCache[CUBE_MODEL]->ReferenceCount(), 2);  // the cache and body 1
    // Wrapping round the ring onto the freed row adds and removes cleanly.
    for (int i = 0; i < RIGID_BODY_SLOT_COUNT; ++i) {
        // A full ring of adds visits each row once: the freed row has nothing to remove, while row
        // 1 gives up its live body. The count therefore ends at one body per row.
        CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{(i % 16) * 4.0f, 100.0f, (i / 16) * 4.0f});
    }
    EXPECT_EQ(World()->BodyCount(), ground + RIGID_BODY_SLOT_COUNT);
    EXPECT_EQ(ConsoleCount("not in this world"), 0);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(PhysicsFixture, ModelWithoutGeometryGetsNoBody) {
    CHavok::ResetWorld();
    const int ground = World()->BodyCount();
    struct Case {
        int32_t model;
        const char* line;
    } cases[] = {
        {99, "invalid source model CreateModelConvexShape()"},  // no model at that index
        {FLAT_MODEL, "Havok Message - (convex hull refused"},   // a flat model has no hull
        {500, "outside the shape cache"},                       // beyond the table
        {-1, "outside the shape cache"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a count of 1 belongs to this model alone.
        g_engine.m_console.Clear();
        CHavok::AddRigidBody(c.model, phys::Vec3{}, phys::Vec3{0.0f, 100.0f, 0.0f});
        EXPECT_EQ(World()->BodyCount(), ground) << c.model;
        // A refused body must not use up a row, so the index stays at 0.
        EXPECT_EQ(NextRigidBodySlot, 0) << c.model;
        if (c.model >= 0 && c.model < SHAPE_CACHE_SIZE) {
            EXPECT_EQ(ConsoleCount(c.line), 1) << c.model;
        }
    }
    EXPECT_EQ(FreeRows(), RIGID_BODY_SLOT_COUNT);
}

TEST_F(PhysicsFixture, ConvexHullIsBuiltOncePerModel) {
    CHavok::ResetWorld();
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 100.0f, 0.0f});
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{10.0f, 100.0f, 0.0f});
    // The reset drops the bodies but not the cached hull, so three adds across two worlds log a
    // single build.
    CHavok::ResetWorld();
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 100.0f, 0.0f});
    EXPECT_EQ(ConsoleCount("Havok::CreateModelConvexShape::"), 1);
    EXPECT_EQ(ConsoleCount("Havok::CreateModelConvexShape::(30) (300 source vertices -> 8 optimized vertices)"), 1);
}

TEST_F(PhysicsFixture, OnlyLooseBodiesNearTheEyeAreDrawn) {
    CHavok::ResetWorld();
    const phys::Vec3 eye{100.0f, 100.0f, 100.0f};
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{199.0f, 100.0f, 100.0f});           // 99 away
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{100.0f, 100.0f, 201.0f});  // 101 away
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{60.0f, 70.0f, 100.0f});    // 50 away
    DrawableRigidBody drawn[RIGID_BODY_SLOT_COUNT];
    // The distance is measured in all three axes: the last body is 40 off in x and 30 in y, so 50
    // away. The far body leaves no gap in the output, and the third one added becomes drawn[1].
    ASSERT_EQ(CollectDrawableRigidBodies(eye, drawn), 2);
    EXPECT_EQ(drawn[0].modelIndex, CUBE_MODEL);
    EXPECT_FLOAT_EQ(drawn[0].position.x, 199.0f);
    EXPECT_FLOAT_EQ(drawn[0].rotation.w, 1.0f);
    EXPECT_EQ(drawn[1].modelIndex, MANY_TRIANGLE_MODEL);
    EXPECT_FLOAT_EQ(drawn[1].position.x, 60.0f);
}
