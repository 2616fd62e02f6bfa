// The physics utility set: the ".tk" readers (scaled points, a mesh body placed
// by its file's transform, malformed files refused with a reason), the shape
// makers' hulls, driving from key flags, a box stack on a ground box that
// stands through a few seconds of steps, a snapshot of a ragdoll that steps as
// its original, and the random point in a box.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "physics/physics_utilities.h"
#include "physics/ragdolls.h"
#include "physics/tk_files.h"
#include "physkit/kit_fixture.h"

using kit_test::Held;

namespace {

TEST(TkFiles, PointsAreScaledPerAxis) {
    std::istringstream in("3\n1 2 3\n-1 0 0.5\n4 4 4\n");
    std::vector<Vec3> points;
    // Each coordinate is multiplied by its own factor: (1, 2, 3) becomes (2, 2, -3), and the
    // second point's z of 0.5 becomes -0.5.
    ASSERT_TRUE(ReadPointList(in, Vec3{2.0f, 1.0f, -1.0f}, "points.tk", &points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].x, 2.0f);
    EXPECT_FLOAT_EQ(points[0].z, -3.0f);
    EXPECT_FLOAT_EQ(points[1].x, -2.0f);
    EXPECT_FLOAT_EQ(points[1].z, -0.5f);
}

TEST(TkFiles, AMeshBodyStandsWhereItsTransformAndTheOffsetPutIt) {
    // A square of two triangles, turned a quarter round y and moved to (5, 0, -5).
    std::istringstream in("4\n0 0 0\n1 0 0\n0 0 1\n1 0 1\n2\n0 1 2\n1 3 2\n0 0 -1 0 0 1 0 0 1 0 0 0 5 0 -5 1\n");
    // After four points and two triangles come sixteen numbers in groups of four: three groups for
    // the turned axes, then the translation 5 0 -5 and a closing 1.
    Held<phys::Body> body{CreateTkMeshBody(in, Vec3{10, 1, 10}, Vec3{0, 2, 0}, "square.tk")};
    ASSERT_NE(body.get(), nullptr);
    EXPECT_EQ(body->Motion(), phys::MotionType::Fixed);
    EXPECT_EQ(body->GetShape()->Kind(), phys::ShapeKind::TriangleMesh);
    // The scale of 10 applies to the points but not to the transform, so x stays 5 and does not
    // become 50. The offset is added on top: y is 0 + 2.
    const Vec3 p = body->Position();
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, -5.0f);
    const phys::Quat q = body->Rotation();
    // A quarter turn is 90 degrees, and the quaternion holds the sine and cosine of half of that,
    // both about 0.7071. The absolute values are taken because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.y), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-4f);

    // Without a transform line the body stands at the offset; the shape maker
    // takes the default radius when given none.
    std::istringstream plain("3\n0 0 0\n1 0 0\n0 0 1\n1\n0 1 2\n");
    Held<phys::Body> moved{CreateTkMeshBody(plain, Vec3{1, 1, 1}, Vec3{1, 2, 3}, "plain.tk")};
    ASSERT_NE(moved.get(), nullptr);
    EXPECT_FLOAT_EQ(moved->Position().z, 3.0f);
    std::istringstream again("3\n0 0 0\n1 0 0\n0 0 1\n1\n0 1 2\n");
    Held<phys::Shape> shape{LoadTkMeshShape(again, Vec3{1, 1, 1}, -1.0f, "plain.tk")};
    EXPECT_NE(shape.get(), nullptr);
}

TEST(TkFiles, MalformedFilesAreRefusedWithAReason) {
    // The texts go wrong at different stages of reading: point count, points, triangle count,
    // indices, transform. With three points the highest valid index is 2, so 3 is already refused.
    // The transform may be left out altogether, as in the test above, but once begun it needs all
    // sixteen numbers, and its axes must keep their length: the stretched one has an x axis of
    // length 2.
    const struct {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"empty", "", "no point count"},
        {"negative count", "-2 1 1 1", "negative or too large"},
        {"huge count", "99999999 1 1 1", "negative or too large"},
        {"short point", "2 1 2 3 4 5", "a point is missing"},
        {"word for a number", "1 1 x 3", "a point is missing"},
        {"no triangle count", "1 0 0 0", "no triangle count"},
        {"index past the points", "3 0 0 0 1 0 0 0 0 1 1 0 1 3", "outside the points"},
        {"negative index", "3 0 0 0 1 0 0 0 0 1 1 0 -1 2", "outside the points"},
        {"ten transform numbers", "3 0 0 0 1 0 0 0 0 1 1 0 1 2 1 0 0 0 0 1 0 0 0 0", "fewer than sixteen"},
        {"stretched transform", "3 0 0 0 1 0 0 0 0 1 1 0 1 2 2 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "not a rotation"},
        {"no triangles", "3 0 0 0 1 0 0 0 0 1 0", "no triangles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one capture can be open at a time, so each round ends its own, and does so before
        // the checks in order that their messages still reach the real output.
        testing::internal::CaptureStdout();
        std::istringstream in(c.text);
        // The case's name stands in for the file name, which ties the refusal line checked below
        // to this case.
        Held<phys::Body> body{CreateTkMeshBody(in, Vec3{1, 1, 1}, Vec3{}, c.name)};
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(body.get(), nullptr);
        EXPECT_NE(out.find(std::string("Physics text file '") + c.name + "' refused"), std::string::npos) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
}

TEST(PhysicsUtilities, ShapeMakersBuildTheirHulls) {
    Held<phys::Shape> cylinder{CreateCylinderShape(0.5f, 0.3f)};
    ASSERT_NE(cylinder.get(), nullptr);
    EXPECT_EQ(cylinder->VertexCount(), 20);
    Held<phys::Shape> corners{CreateBoxCornerShape(Vec3{1, 2, 3}, Vec3{0, 1, 0})};
    ASSERT_NE(corners.get(), nullptr);
    EXPECT_EQ(corners->VertexCount(), 8);
    Held<phys::Shape> chassis{CreateCarChassisShape()};
    ASSERT_NE(chassis.get(), nullptr);
    EXPECT_GE(chassis->VertexCount(), 8);
    Held<phys::Shape> wavy{CreateWavyMeshShape(8, 2.0f)};
    ASSERT_NE(wavy.get(), nullptr);
    EXPECT_EQ(wavy->Kind(), phys::ShapeKind::TriangleMesh);
    // The refused call returns null, so there is nothing for a Held to take over.
    EXPECT_EQ(CreateWavyMeshShape(1, 2.0f), nullptr);
    Held<phys::Body> preset{CreatePresetConvexBody(0.5f, 3.0f, Vec3{1, 2, 3})};
    ASSERT_NE(preset.get(), nullptr);
    EXPECT_EQ(preset->GetShape()->VertexCount(), 8);  // the hull of the 27 points is the cube
    EXPECT_FLOAT_EQ(preset->Mass(), 3.0f);
}

TEST(PhysicsUtilities, KeysSteerAndStepTheAcceleration) {
    // One status runs through all the steps, so each row's expected acceleration builds on the row
    // before: 0.1, then 0.2 with the key held, back to 0.1 once it is released, then 0. Braking
    // goes to -0.1 and returns to 0 the same way. Steering has no such memory; it jumps to -1 or 1
    // at once, and left and right together cancel out.
    DriverInputStatus status{};
    const struct {
        uint32_t flags;
        float steering, acceleration;
    } steps[] = {
        {STEER_ACCELERATE | STEER_LEFT, -1.0f, 0.1f}, {STEER_ACCELERATE, 0.0f, 0.2f},
        {STEER_LEFT | STEER_RIGHT, 0.0f, 0.1f},       {0, 0.0f, 0.0f},
        {STEER_BRAKE | STEER_RIGHT, 1.0f, -0.1f},     {0, 0.0f, 0.0f},
    };
    for (const auto& s : steps) {
        SteerFromKeys(nullptr, s.flags, &status);
        EXPECT_FLOAT_EQ(status.steering, s.steering);
        EXPECT_NEAR(status.acceleration, s.acceleration, 1e-6f);
    }
    // Thirty steps of 0.1 would add up to 3, so this shows the acceleration stopping at 1.
    for (int i = 0; i < 30; ++i) SteerFromKeys(nullptr, STEER_ACCELERATE | STEER_HAND_BRAKE, &status);
    EXPECT_FLOAT_EQ(status.acceleration, 1.0f);
    EXPECT_TRUE(status.handBrake);
    EXPECT_FALSE(status.reverse);
}

TEST(PhysicsUtilities, ABoxStackStandsOnItsGroundBox) {
    Held<phys::World> world{phys::CreateWorld(kit_test::GameWorldDesc())};
    Held<phys::Body> ground{CreateGroundBox(world.get(), Vec3{100, 2, 100}, Vec3{0, -1, 0})};
    ASSERT_NE(ground.get(), nullptr);
    // A stack of 3 yields six boxes, 3 + 2 + 1; the ground is the seventh body.
    EXPECT_EQ(CreateBoxStack(world.get(), Vec3{1, 1, 1}, 3, Vec3{0, 0, 0}), 6);
    EXPECT_EQ(world->BodyCount(), 7);
    // 180 steps of a sixtieth are three seconds. Each step sits between its own pair of write
    // marks, as the test goes on to require that no access violation was counted.
    for (int i = 0; i < 180; ++i) {
        world->MarkForWrite();
        world->Step(1.0f / 60.0f);
        world->UnmarkForWrite();
    }
    EXPECT_EQ(world->AccessViolationCount(), 0);
    EXPECT_EQ(world->BodyCount(), 7);
}

// The game's own ragdoll falling beside a box stack goes through a snapshot on
// a stream: the loaded world holds its eleven bodies and ten joints and, stepped
// 300 steps beside the original, keeps every body within 5 cm of it.
TEST(PhysicsUtilities, ASnapshotOfARagdollOnAStackStepsAsTheOriginal) {
    Held<phys::World> world{phys::CreateWorld(kit_test::GameWorldDesc())};
    Held<phys::Body> ground{CreateGroundBox(world.get(), Vec3{100, 2, 100}, Vec3{0, -1, 0})};
    ASSERT_EQ(CreateBoxStack(world.get(), Vec3{1, 1, 1}, 3, Vec3{0, 0, 0}), 6);
    RagdollDesc desc;
    desc.position = Vec3{4.0f, 5.0f, 0.2f};
    Held<phys::System> ragdoll{CreateRagdollSystem(desc)};
    ASSERT_NE(ragdoll.get(), nullptr);
    world->MarkForWrite();
    ASSERT_TRUE(world->AddSystem(ragdoll.get()));
    world->UnmarkForWrite();
    auto step = [](phys::World* w, int steps) {
        for (int i = 0; i < steps; ++i) w->Step(1.0f / 60.0f);
    };
    // Half a second passes before the snapshot so that the ragdoll is caught in motion. A copy
    // that lost the velocities would start from rest and drift away from the original.
    step(world.get(), 30);
    std::stringstream stream;
    ASSERT_TRUE(SaveWorldSnapshot(stream, world.get()));
    // A stringstream keeps separate read and write positions, so reading starts at the beginning
    // without a rewind.
    Held<phys::World> loaded{LoadWorldSnapshot(stream)};
    ASSERT_NE(loaded.get(), nullptr);
    ASSERT_EQ(loaded->SystemCount(), 1);
    const phys::System* copy = loaded->GetSystem(0);
    ASSERT_EQ(copy->BodyCount(), RAGDOLL_BODY_COUNT);
    EXPECT_EQ(copy->JointCount(), RAGDOLL_JOINT_COUNT);
    // The two worlds share no steps; each is advanced by the same 300 equal steps, five seconds,
    // and only then are they compared.
    step(world.get(), 300);
    step(loaded.get(), 300);
    for (int i = 0; i < RAGDOLL_BODY_COUNT; ++i) {
        // Bodies are paired by index, so the snapshot must also keep their order within the
        // system.
        const Vec3 a = ragdoll->GetBody(i)->Position(), b = copy->GetBody(i)->Position();
        EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f) << "body " << i;
    }
    for (int i = 0; i < loaded->BodyCount(); ++i) {
        const Vec3 a = world->GetBody(i)->Position(), b = loaded->GetBody(i)->Position();
        EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f) << "box " << i;
    }
}

// A box's outline is its twelve edges at its half extents; a sphere's stays
// within its radius; no shape, no lines.
TEST(PhysicsUtilities, ShapeDisplayOutlinesTheShapeAtTheOrigin) {
    Held<phys::Shape> box{phys::CreateBoxShape(Vec3{1, 2, 3}, 0.0f)};
    std::vector<Vec3> lines;
    ASSERT_EQ(BuildShapeDisplay(box.get(), &lines), 12);
    // Taking absolute values folds the eight corners into one, (1, 2, 3), so a line end anywhere
    // but at a corner fails.
    for (const Vec3& p : lines) {
        EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(p.y), 2.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(p.z), 3.0f, 1e-4f);
    }
    Held<phys::Shape> ball{phys::CreateSphereShape(0.5f)};
    // Without this the box's corners could still be in the list, and they lie far outside the
    // ball's radius.
    lines.clear();
    EXPECT_GT(BuildShapeDisplay(ball.get(), &lines), 0);
    for (const Vec3& p : lines) EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.5001f);
    EXPECT_EQ(BuildShapeDisplay(nullptr, &lines), 0);
    EXPECT_EQ(box->ReferenceCount(), 1) << "the temporary body let go of the shape";
}

// Despite its name this is a small repeatable random generator: it multiplies and adds, letting
// the unsigned value wrap at 32 bits. The state is both the result and the input of the next call,
// so a state of 5 gives 1022226848 first and the same sequence on every run. The pointer must lead
// to a uint32_t.
uint32_t Counter(void* state) {
    uint32_t& n = *static_cast<uint32_t*>(state);
    n = n * 1664525u + 1013904223u;
    return n;
}

TEST(PhysicsUtilities, RandomPointsLieOnTheBoxsEllipsoid) {
    uint32_t state = 5;
    const Vec3 half{2.0f, 3.0f, 0.5f};
    for (int i = 0; i < 50; ++i) {
        const Vec3 p = RandomPointInBox(Counter, &state, half);
        // Dividing by the half extents turns the ellipsoid into the unit sphere, where the squares
        // sum to 1. The points are thus on the surface and not spread through the box: (2, 0, 0)
        // gives 1, while the box's corner (2, 3, 0.5) would give 3.
        const float x = p.x / half.x, y = p.y / half.y, z = p.z / half.z;
        EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-4f);
    }
}

}  // namespace
