/*
 * Checks the fixed collision bodies made from model meshes: world objects, vegetation and the two
 * bases. Bodies are added between MarkForWrite and UnmarkForWrite, then judged by the body count,
 * by which MeshShapeCache entries were filled, and by the height at which a ray from above first
 * hits something.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_fixture.h"

using namespace physics_test;

namespace {
// Gives the height of the topmost surface at x, z between 300 and 0. On a miss it returns false
// and leaves y alone.
bool HitsAt(float x, float z, float* y) {
    phys::RayHit hit;
    if (!CHavok::World()->CastRay(phys::Vec3{x, 300.0f, z}, phys::Vec3{x, 0.0f, z}, &hit)) {
        return false;
    }
    *y = hit.position.y;
    return true;
}
}  // namespace

TEST_F(PhysicsFixture, CollisionGroupInstancesShareOneMeshBodyEach) {
    CHavok::ResetWorld();
    const int ground = World()->BodyCount();
    World()->MarkForWrite();
    AddWorldCollisionTriShape(8, phys::Vec3{100, 40, 100}, phys::Vec3{1, 1, 1});
    AddWorldCollisionTriShape(8, phys::Vec3{200, 40, 100}, phys::Vec3{1, 1, 1});
    AddWorldCollisionTriShape(8, phys::Vec3{300, 40, 100}, phys::Vec3{2, 2, 2});
    AddWorldCollisionTriShape(PLAIN_MODEL, phys::Vec3{400, 40, 100}, phys::Vec3{1, 1, 1});
    AddWorldCollisionTriShape(77, phys::Vec3{500, 40, 100}, phys::Vec3{1, 1, 1});
    World()->UnmarkForWrite();
    // The plain model and the unknown index 77 add no body.
    EXPECT_EQ(World()->BodyCount(), ground + 3);
    EXPECT_EQ(MeshShapeCache[8]->ReferenceCount(), 4);  // the cache, two bodies, the scaled shape
    EXPECT_EQ(MeshShapeCache[PLAIN_MODEL], nullptr);
    float y = 0;
    ASSERT_TRUE(HitsAt(100, 100, &y));
    EXPECT_NEAR(y, 43.0f, 0.06f);
    ASSERT_TRUE(HitsAt(300, 100, &y));
    // Model 8 rises 3 above its origin, so a scale of 2 puts its top at 40 + 6.
    EXPECT_NEAR(y, 46.0f, 0.06f);
    ASSERT_TRUE(HitsAt(400, 100, &y));
    EXPECT_NEAR(y, 40.0f, 0.01f);  // no collision for a plain group: the ground
    EXPECT_EQ(ConsoleCount("invalid source model AddWorldCollisionTriShape()! Index 77 Mesh 0"), 1);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(PhysicsFixture, VegetationCollisionFollowsTheTreeSetting) {
    // The fourth number is the kind, cut to a whole number and added to 10: 2.7 gives model 12 and
    // 0.0 gives model 10. NAN and -4.0 add nothing, hence two bodies from four rows.
    const float rows[4][4] = {{10, 40, 10, 2.7f}, {20, 40, 10, 0.0f}, {30, 40, 10, NAN}, {40, 40, 10, -4.0f}};
    struct Case {
        float setting;
        int bodies;
    } cases[] = {{0.5f, 0}, {1.0f, 2}, {3.0f, 2}};
    for (const Case& c : cases) {
        CHavok::ResetWorld();
        const int ground = World()->BodyCount();
        ConsoleVariables[GV_ENABLE_TREE_COLLISION].value = c.setting;
        World()->MarkForWrite();
        AddVegetationCollision(rows, 4);
        World()->UnmarkForWrite();
        EXPECT_EQ(World()->BodyCount(), ground + c.bodies) << c.setting;
    }
    // Kind 2.7 uses model 12.
    EXPECT_NE(MeshShapeCache[12], nullptr);
    EXPECT_NE(MeshShapeCache[10], nullptr);
    EXPECT_EQ(MeshShapeCache[11], nullptr);
}

TEST_F(PhysicsFixture, BasesGetBothBunkerModels) {
    CHavok::ResetWorld();
    const phys::Vec3 bases[2] = {{-600, 40, -600}, {600, 40, 600}};
    World()->MarkForWrite();
    AddBaseCollision(bases);
    World()->UnmarkForWrite();
    float y = 0;
    ASSERT_TRUE(HitsAt(600, 600, &y));
    EXPECT_NEAR(y, 44.0f, 0.06f);  // the larger bunker, model 14
    ASSERT_TRUE(HitsAt(-600, -600, &y));
    EXPECT_NEAR(y, 44.0f, 0.06f);
    // Model 8 tops out at 43, hidden from the ray under the larger bunker, so its cache entry is
    // what shows it was loaded.
    EXPECT_NE(MeshShapeCache[8], nullptr);
    EXPECT_NE(MeshShapeCache[14], nullptr);
}
