/*
 * Takes the physics world through its life by way of the CHavok calls: start-up, resets, steps,
 * gravity, messages and shutdown. Start-up leaves a world without bodies; the ground and the
 * static collision come with ResetWorld, so tests that need them reset first. Loose bodies are
 * then added, stepped and read back through RigidBodySlots. The tests share the wrapper's global
 * tables and shape caches, and much of what they check is that a reset or shutdown gives back the
 * slots and shape references.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_fixture.h"

using namespace physics_test;

// The length is one over the frame count, held between 0.00001 and 1/15 s: 16 frames give 1/16, 1
// frame is cut to 1/15, and 2000000 frames (0.0000005 s) are raised to 0.00001. A count of zero or
// less gives 1/60.
TEST(PhysicsStepLength, FollowsTheFramesOfTheLastSecond) {
    struct Case {
        int32_t fps;
        float dt;
    } cases[] = {
        {0, 1.0f / 60.0f},  // nothing counted yet: one substep, not a 1/15 s leap
        {-3, 1.0f / 60.0f}, {1, 1.0f / 15.0f},  {15, 1.0f / 15.0f},  {16, 1.0f / 16.0f},
        {60, 1.0f / 60.0f}, {100000, 0.00001f}, {2000000, 0.00001f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PhysicsStepLength(c.fps), c.dt) << c.fps;
    }
}

TEST_F(PhysicsFixture, StartUpMakesAnEmptyWorldWithTheGamesGravity) {
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(World()->BodyCount(), 0);
    EXPECT_FLOAT_EQ(World()->Gravity().y, -12.0f);
    EXPECT_EQ(ConsoleCount("Initializing Havok Physics..."), 1);
    EXPECT_EQ(ConsoleCount("CHavok::[Setup Complete"), 1);
    EXPECT_EQ(FreeRows(), RIGID_BODY_SLOT_COUNT);
    // A second start-up changes nothing.
    phys::World* world = World();
    CHavok::Initialize();
    EXPECT_EQ(World(), world);
}

// A dropped box settles on flat ground both when a frame's step is 1/15 s (four
// substeps) and when it is 1/60 s.
TEST_F(PhysicsFixture, DroppedBoxComesToRestOnTheGround) {
    for (int32_t fps : {15, 60}) {
        CHavok::ResetWorld();
        g_engine.m_fps = fps;
        CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{100.0f, 60.0f, -300.0f});
        // The reset in each round empties the slots, so the box just added is in the first one
        // again.
        phys::Body* box = RigidBodySlots[0].body;
        ASSERT_NE(box, nullptr);
        // Six seconds of world time at either rate: 90 steps of 1/15 s or 360 of 1/60 s.
        for (int i = 0; i < 6 * fps; ++i) {
            CHavok::Step();
        }
        EXPECT_EQ(World()->LastSubstepCount(), fps == 15 ? 4 : 1);
        // Ground at 40; the cube's half size 1 plus its convex radius 0.05.
        EXPECT_NEAR(box->Position().y, 41.05f, 0.06f) << fps;
        EXPECT_NEAR(box->Position().x, 100.0f, 0.05f) << fps;
        const phys::Vec3 v = box->LinearVelocity();
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f) << fps;
    }
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(PhysicsFixture, GravityCommandSetsOnlyTheVerticalPull) {
    CHavok::ResetWorld();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 200.0f, 0.0f});
    phys::Body* box = RigidBodySlots[0].body;
    // Gravity is switched off before the first step, while the box has no speed yet; after a fall
    // it would keep drifting and the height check below would fail.
    CHavok::SetGravity(0.0f);
    CHavok::Step();
    const float y = box->Position().y;
    for (int i = 0; i < 30; ++i) {
        CHavok::Step();
    }
    EXPECT_FLOAT_EQ(box->Position().y, y);
    // A gravity that is not a number is refused, and the zero set before stays in force.
    CHavok::SetGravity(NAN);
    EXPECT_FLOAT_EQ(World()->Gravity().y, 0.0f);
    CHavok::SetGravity(-12.0f);
    const phys::Vec3 g = World()->Gravity();
    EXPECT_FLOAT_EQ(g.x, 0.0f);
    EXPECT_FLOAT_EQ(g.y, -12.0f);
    EXPECT_FLOAT_EQ(g.z, 0.0f);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

namespace {
void AddTestStaticCollision() {
    // Two bases give four bodies, two each, and the three vegetation rows (x, y, z, kind) give one
    // each.
    const phys::Vec3 bases[2] = {{-500, 40, -500}, {500, 40, 500}};
    AddBaseCollision(bases);
    const float vegetation[3][4] = {{10, 40, 10, 0.0f}, {20, 40, 10, 1.0f}, {30, 40, 10, 3.0f}};
    AddVegetationCollision(vegetation, 3);
}
}  // namespace

// Two resets in a row leave one terrain and one set of static collision, and the
// loose bodies of the previous world are gone with their references.
TEST_F(PhysicsFixture, ResetTwiceLeavesTheSameBodyCount) {
    // ResetWorld runs the filler while it builds the world, so it must be set before the reset.
    SetStaticCollisionFiller(AddTestStaticCollision);
    CHavok::ResetWorld();
    const int built = World()->BodyCount();
    // One terrain, four base bodies and three plants: 8.
    EXPECT_EQ(built, 1 + 4 + 3);
    for (int i = 0; i < 10; ++i) {
        CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{i * 5.0f, 80.0f, 0.0f});
    }
    // Any value but zero would do; it lets the check after the reset see that the count was
    // cleared.
    PhysicsPassCount = 250;
    CHavok::ResetWorld();
    EXPECT_EQ(PhysicsPassCount, 0);
    EXPECT_EQ(World()->BodyCount(), built);
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), built);
    EXPECT_EQ(FreeRows(), RIGID_BODY_SLOT_COUNT);
    EXPECT_EQ(NextRigidBodySlot, 0);
    // The cached hull is held by the cache alone again.
    EXPECT_EQ(ShapeCache[CUBE_MODEL]->ReferenceCount(), 1);
    // One line for each of the three resets in this test.
    EXPECT_EQ(ConsoleCount("CHavok::[Creating World...]"), 3);
    EXPECT_EQ(ConsoleCount("CHavokPhysics::[Adding static collision geometry...]"), 3);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(PhysicsFixture, KitMessagesReachTheConsoleOnOneLine) {
    CHavok::OnHavokMessage("first line\nsecond line", nullptr);
    CHavok::OnHavokMessage("ab", nullptr);
    CHavok::OnHavokMessage(nullptr, nullptr);
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "Havok Message - (first line second line)");
    // The two-letter text and the null one add no line, so the count is still 1.
    EXPECT_EQ(ConsoleCount("Havok Message"), 1);
    // The kit's own reports take the same way.
    EXPECT_EQ(phys::CreateSphereShape(-1.0f), nullptr);
    EXPECT_EQ(ConsoleCount("Havok Message - (sphere shape refused"), 1);
    // A very long text must still end up as a single console line.
    const std::string longText(3000, 'x');
    CHavok::OnHavokMessage(longText.c_str(), nullptr);
    EXPECT_EQ(ConsoleCount("Havok Message - (xxx"), 1);
}

TEST_F(PhysicsFixture, ShutdownReleasesTheWorldAndTheCachedShapes) {
    SetStaticCollisionFiller(AddTestStaticCollision);
    CHavok::ResetWorld();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 80.0f, 0.0f});
    phys::Shape* hull = ShapeCache[CUBE_MODEL];
    phys::Shape* mesh = MeshShapeCache[8];
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(mesh, nullptr);
    // The test takes a reference of its own on each shape, so that both outlive the shutdown and
    // their counts can still be read. A count of 1 afterwards means that the cache and the bodies
    // have let go of theirs.
    hull->AddReference();
    mesh->AddReference();
    CHavok::Shutdown();
    EXPECT_EQ(World(), nullptr);
    EXPECT_EQ(ShapeCache[CUBE_MODEL], nullptr);
    EXPECT_EQ(MeshShapeCache[8], nullptr);
    EXPECT_EQ(hull->ReferenceCount(), 1);
    EXPECT_EQ(mesh->ReferenceCount(), 1);
    EXPECT_EQ(ConsoleCount("Shutting down Havok Physics..."), 1);
    hull->RemoveReference();
    mesh->RemoveReference();
    // Calls after shutdown do nothing.
    CHavok::Step();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{});
    CHavok::ResetWorld();
    CHavok::SetGravity(-1.0f);
    // The box asked for after shutdown took no slot.
    EXPECT_EQ(RigidBodySlots[0].body, nullptr);
}

// The console lines "set_gravity" and "reset_physics" reach the physics world.
TEST_F(PhysicsFixture, ConsoleCommandsDriveTheWorld) {
    CHavok::ResetWorld();
    const int built = World()->BodyCount();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{0.0f, 80.0f, 0.0f});
    EXPECT_EQ(World()->BodyCount(), built + 1);

    ConsoleExecute(&g_engine.m_console, "set_gravity -3.5", 0);
    EXPECT_FLOAT_EQ(World()->Gravity().y, -3.5f);
    ConsoleExecute(&g_engine.m_console, "reset_physics", 0);
    // The reset drops the loose box and builds the static bodies anew, which brings the count back
    // to where it was.
    EXPECT_EQ(World()->BodyCount(), built);
}
