/*
 * Compares the terrain body with the height grid it is built from by casting rays down at the
 * sample points, and checks that a world reset without a grid has no bodies at all.
 */
#include <gtest/gtest.h>

#include "physics/physics_fixture.h"
#include "physics/terrain_body.h"

using namespace physics_test;

// A ray straight down at every sample of a sloped grid hits the terrain at that
// sample's height and world position.
TEST_F(PhysicsFixture, RayDownAtEverySampleHitsTheGridHeight) {
    // The grid must be filled before ResetWorld, which builds the ground from it.
    FillSlopedGrid();
    CHavok::ResetWorld();
    ASSERT_EQ(World()->BodyCount(), 1);
    int misses = 0, wrong = 0;
    for (int i = 0; i < TERRAIN_SAMPLES; ++i) {
        for (int j = 0; j < TERRAIN_SAMPLES; ++j) {
            const float x = TERRAIN_ORIGIN + i * TERRAIN_SAMPLE_SPACING;
            const float z = TERRAIN_ORIGIN + j * TERRAIN_SAMPLE_SPACING;
            phys::RayHit hit;
            if (!World()->CastRay(phys::Vec3{x, 500.0f, z}, phys::Vec3{x, -500.0f, z}, &hit)) {
                ++misses;
                continue;
            }
            const float expected = SlopeHeight(i, j);
            if (std::abs(hit.position.y - expected) > 0.01f || std::abs(hit.position.x - x) > 0.001f ||
                std::abs(hit.position.z - z) > 0.001f) {
                // Prints only the first five wrong samples, so a broken grid does not flood the
                // log; the rest are still counted.
                if (wrong++ < 5) {
                    ADD_FAILURE() << "sample " << i << "," << j << " hit y " << hit.position.y << " expected "
                                  << expected;
                }
            }
        }
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(wrong, 0);
}

TEST_F(PhysicsFixture, WorldWithoutAGridHasNoGround) {
    // Cleared before the reset, because that is when the ground is made.
    PhysicsHeightGrid = nullptr;
    CHavok::ResetWorld();
    EXPECT_EQ(World()->BodyCount(), 0);
}
