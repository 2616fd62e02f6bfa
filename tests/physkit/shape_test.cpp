/*
 * Builds physics shapes from good and bad input and judges them from outside: by vertex and
 * reference counts, by the null and the report that a refusal gives, and by how they behave in a
 * world. Geometry is probed either by letting a body settle on a mesh or by casting vertical rays
 * and comparing the height they hit. A Held owns each shape and world a test keeps, while bodies
 * added to a world are plain pointers that live on the world's reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physkit/kit_fixture.h"

using namespace kit_test;
using phys::Vec3;

// Twenty-five points go in, eight corners three times over and one inside, so a count of 8 shows
// that both duplicates and inner points are dropped.
TEST(PhysKitShape, ConvexHullKeepsOnlyItsCornerVertices) {
    // The eight corners of a cube, each given three times, plus its centre.
    std::vector<Vec3> points;
    for (int copy = 0; copy < 3; ++copy) {
        for (int i = 0; i < 8; ++i) {
            points.push_back(Vec3{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
        }
    }
    points.push_back(Vec3{0, 0, 0});
    Held<phys::Shape> hull(phys::CreateConvexHullShape(points.data(), static_cast<int>(points.size()), 0.05f));
    ASSERT_NE(hull.get(), nullptr);
    EXPECT_EQ(hull->Kind(), phys::ShapeKind::ConvexHull);
    EXPECT_EQ(hull->VertexCount(), 8);
}

// Each of the eleven create calls must return null and add exactly one line to the reports; a call
// added here has to raise the final count too.
TEST(PhysKitShape, BadShapeInputIsRefusedWithAReport) {
    Reports reports;
    const Vec3 flat[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    const Vec3 nan[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}};
    const Vec3 tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const int32_t outside[] = {0, 1, 3};
    const int32_t negative[] = {0, -1, 2};
    EXPECT_EQ(phys::CreateConvexHullShape(flat, 5, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateConvexHullShape(nan, 4, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateConvexHullShape(tri, 3, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateConvexHullShape(nullptr, 8, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateTriangleMeshShape(tri, 3, outside, 1, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateTriangleMeshShape(tri, 3, negative, 1, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateTriangleMeshShape(tri, 3, outside, 0, 0.05f), nullptr);
    EXPECT_EQ(phys::CreateBoxShape(Vec3{0, 1, 1}, 0.0f), nullptr);
    EXPECT_EQ(phys::CreateSphereShape(-1.0f), nullptr);
    EXPECT_EQ(phys::CreateCapsuleShape(Vec3{0, 0, 0}, Vec3{0, 0, 0}, 0.5f), nullptr);
    phys::HeightFieldDesc field;
    // One sample along x leaves no cell to span. The array still has its 1 * 4 entries, so the
    // resolution is the only cause of the refusal.
    field.xResolution = 1;
    field.zResolution = 4;
    const float samples[4] = {};
    field.samples = samples;
    EXPECT_EQ(phys::CreateHeightFieldShape(field), nullptr);
    EXPECT_EQ(reports.lines.size(), 11u);
}

// One description is changed a step at a time, so that each refusal has a single cause: no shape,
// a mesh on a moving body, no mass, and a position that is not a number.
TEST(PhysKitShape, MovingBodiesNeedAMassAndAConvexShape) {
    Reports reports;
    const Vec3 tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const int32_t indices[] = {0, 1, 2};
    Held<phys::Shape> mesh(phys::CreateTriangleMeshShape(tri, 3, indices, 1, 0.05f));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    phys::BodyDesc desc;
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = 5.0f;
    EXPECT_EQ(phys::CreateBody(desc), nullptr);  // no shape
    desc.shape = mesh.get();
    EXPECT_EQ(phys::CreateBody(desc), nullptr);
    desc.shape = box.get();
    desc.mass = 0.0f;
    EXPECT_EQ(phys::CreateBody(desc), nullptr);
    desc.mass = 5.0f;
    desc.position.x = NAN;
    EXPECT_EQ(phys::CreateBody(desc), nullptr);
    desc.position.x = 0.0f;
    Held<phys::Body> body(phys::CreateBody(desc));
    ASSERT_NE(body.get(), nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), 5.0f);
    // One reference is the Held's and one the body's. The two refused descriptions that named the
    // box must not have left a reference behind.
    EXPECT_EQ(box->ReferenceCount(), 2);
}

// Each primitive, dropped on a fixed triangle mesh floor, rests at its own
// lowest extent above the floor.
TEST(PhysKitShape, PrimitivesRestOnAMeshAtTheirOwnSize) {
    const Vec3 floorVertices[] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    const int32_t floorIndices[] = {0, 2, 1, 0, 3, 2};
    Held<phys::Shape> floor(phys::CreateTriangleMeshShape(floorVertices, 4, floorIndices, 2, 0.0f));
    struct Case {
        const char* name;
        phys::Shape* shape;
        float restY;
    };
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.25f, 0.5f}, 0.05f));
    Held<phys::Shape> sphere(phys::CreateSphereShape(0.75f));
    Held<phys::Shape> capsule(phys::CreateCapsuleShape(Vec3{-1, 0, 0}, Vec3{1, 0, 0}, 0.3f));
    // The rounding radius counts towards the size, so the box rests at 0.25 + 0.05 = 0.30. The
    // capsule lies along x, so only its radius of 0.3 lifts it.
    const Case cases[] = {{"box", box.get(), 0.30f}, {"sphere", sphere.get(), 0.75f}, {"capsule", capsule.get(), 0.3f}};
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        AddBox(world.get(), floor.get(), Vec3{0, 0, 0}, 0.0f);
        phys::BodyDesc desc;
        desc.shape = c.shape;
        desc.motion = phys::MotionType::BoxInertia;
        desc.mass = 5.0f;
        desc.restitution = 0.0f;
        desc.position = Vec3{0, 3, 0};
        phys::Body* body = AddToWorld(world.get(), desc);
        ASSERT_NE(body, nullptr) << c.name;
        // Four seconds: the fall from 3 under a gravity of 12 takes about 0.7, and the remainder
        // is for settling.
        for (int i = 0; i < 240; ++i) {
            world->Step(1.0f / 60.0f);
        }
        EXPECT_NEAR(body->Position().y, c.restY, 0.06f) << c.name;
    }
}

TEST(PhysKitShape, ScaledMeshSharesTheMeshAndScalesIt) {
    const Vec3 vertices[] = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
    const int32_t indices[] = {0, 2, 1, 0, 3, 2};
    Held<phys::Shape> mesh(phys::CreateTriangleMeshShape(vertices, 4, indices, 2, 0.0f));
    Held<phys::Shape> scaled(phys::CreateScaledMeshShape(mesh.get(), Vec3{2, 3, 2}));
    ASSERT_NE(scaled.get(), nullptr);
    EXPECT_EQ(mesh->ReferenceCount(), 2);
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    AddBox(world.get(), scaled.get(), Vec3{0, 0, 0}, 0.0f);
    phys::RayHit hit;
    // At x = z = 1.5 the ray would miss the unscaled mesh, which ends at 1, but it meets the
    // scaled one, which ends at 2. The height becomes 1 * 3 = 3.
    ASSERT_TRUE(world->CastRay(Vec3{1.5f, 10, 1.5f}, Vec3{1.5f, -10, 1.5f}, &hit));
    EXPECT_NEAR(hit.position.y, 3.0f, 1e-3f);
    EXPECT_FALSE(world->CastRay(Vec3{2.5f, 10, 0}, Vec3{2.5f, -10, 0}, &hit));
    EXPECT_EQ(phys::CreateScaledMeshShape(scaled.get(), Vec3{1, 1, 1}), nullptr);
}

namespace {
// A grid whose height grows differently along x and z, so a swapped axis shows.
float SlopeHeight(int x, int z) { return static_cast<float>(2 * x + 5 * z + (x * z) % 7); }
}  // namespace

TEST(PhysKitShape, HeightFieldPutsEverySampleAtItsPositionAndHeight) {
    const int nx = 33, nz = 17;
    const float step = 8.0f, top = 255.0f;
    std::vector<float> samples(nx * nz);
    for (int x = 0; x < nx; ++x) {
        for (int z = 0; z < nz; ++z) {
            // z runs fastest, so neighbours along x are nz entries apart. The division by top is
            // undone by the field's y scale: the height 2 at (1, 0) is stored as 2 / 255 and comes
            // back as 2.
            samples[x * nz + z] = SlopeHeight(x, z) / top;
        }
    }
    phys::HeightFieldDesc desc;
    desc.xResolution = nx;
    desc.zResolution = nz;
    desc.samples = samples.data();
    desc.scale = Vec3{step, top, step};
    Held<phys::Shape> field(phys::CreateHeightFieldShape(desc));
    ASSERT_NE(field.get(), nullptr);
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    const Vec3 origin{-100, 3, 40};
    AddBox(world.get(), field.get(), origin, 0.0f);
    for (int x = 0; x < nx; ++x) {
        for (int z = 0; z < nz; ++z) {
            const float wx = origin.x + x * step, wz = origin.z + z * step;
            phys::RayHit hit;
            ASSERT_TRUE(world->CastRay(Vec3{wx, 500, wz}, Vec3{wx, -500, wz}, &hit)) << x << "," << z;
            EXPECT_NEAR(hit.position.y, origin.y + SlopeHeight(x, z), 1e-2f) << x << "," << z;
            EXPECT_NEAR(hit.position.x, wx, 1e-3f);
            EXPECT_NEAR(hit.position.z, wz, 1e-3f);
        }
    }
    // Inside a cell the split runs from (x, z + 1) to (x + 1, z): a point near
    // corner (0, 0) lies on the triangle (0,0), (0,1), (1,0).
    const float fx = 0.25f, fz = 0.25f;
    // The heights are 0, 2, 5 and 8. A flat cell would need 7 at the far corner, so the two ways
    // of splitting this one give different heights inside it.
    const float h00 = SlopeHeight(0, 0), h10 = SlopeHeight(1, 0), h01 = SlopeHeight(0, 1), h11 = SlopeHeight(1, 1);
    phys::RayHit hit;
    ASSERT_TRUE(world->CastRay(Vec3{origin.x + fx * step, 500, origin.z + fz * step},
                               Vec3{origin.x + fx * step, -500, origin.z + fz * step}, &hit));
    // 0.25 * 2 + 0.25 * 5 = 1.75 above the origin's 3 gives 4.75. Split along the other diagonal,
    // the cell would give 0.25 * 8 = 2 here, so 5.
    EXPECT_NEAR(hit.position.y, origin.y + h00 + fx * (h10 - h00) + fz * (h01 - h00), 1e-2f);
    const float gx = 0.75f, gz = 0.75f;
    ASSERT_TRUE(world->CastRay(Vec3{origin.x + gx * step, 500, origin.z + gz * step},
                               Vec3{origin.x + gx * step, -500, origin.z + gz * step}, &hit));
    // The second triangle is measured back from corner (1, 1): 8 - 0.25 * 3 - 0.25 * 6 = 5.75, so
    // 8.75 in the world, where the other diagonal would give 9.
    EXPECT_NEAR(hit.position.y, origin.y + h11 + (1 - gx) * (h01 - h11) + (1 - gz) * (h10 - h11), 1e-2f);
}
