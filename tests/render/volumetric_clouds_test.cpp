// The volumetric clouds: the cloud file reader (a generated file read back, and
// malformed files refused with a logged reason), the thirty clouds the terrain
// build makes with and without files, and what a cloud renderer asks of a cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "contentgen/cloud_content.h"
#include "engine/package_fixture.h"
#include "render/volumetric_clouds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Building from iterators keeps zero bytes, which a C string conversion would stop at.
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

class VolumetricCloudsTest : public PackageFixture {};

// The file holds a 4-byte count, then a block of 12-byte positions, a block of 4-byte values and a
// block of 16-byte colours. Forty particles therefore take 4 + 40 x 32 = 1284 bytes.
TEST_F(VolumetricCloudsTest, AGeneratedFileReadsBackAroundItsCentre) {
    const Bytes file = content::BuildCloudFile(40, 25.0f, 7u);
    VolumetricCloud cloud{};
    ASSERT_TRUE(ParseCloud(file.data(), file.size(), "cloud.dat", &cloud, 10.0f, 200.0f, -30.0f));
    ASSERT_EQ(cloud.particles.size(), 40u);
    EXPECT_EQ(cloud.fullCount, 40);
    // The radius starts at a fixed minimum and grows to the farthest particle, measured from the
    // cloud's own centre before the world offset is added.
    float reach = CLOUD_START_RADIUS;
    for (size_t i = 0; i < 40; ++i) {
        float local[3], colour[4];
        uint32_t value = 0;
        // Each block is indexed separately: for particle 1 the position is at byte 16, the value
        // at 488 and the colour at 660.
        std::memcpy(local, file.data() + 4 + i * 12, sizeof local);
        std::memcpy(&value, file.data() + 4 + 40 * 12 + i * 4, sizeof value);
        std::memcpy(colour, file.data() + 4 + 40 * 16 + i * 16, sizeof colour);
        const CloudParticle& p = cloud.particles[i];
        EXPECT_FLOAT_EQ(p.position[0], local[0] + 10.0f);
        EXPECT_FLOAT_EQ(p.position[1], local[1] + 200.0f);
        EXPECT_FLOAT_EQ(p.position[2], local[2] - 30.0f);
        EXPECT_EQ(p.value, value);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p.colour[k], colour[k]);
        EXPECT_FLOAT_EQ(p.weight, 1.0f);
        reach = std::max(reach, std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]));
    }
    EXPECT_FLOAT_EQ(cloud.radius, reach);
}

TEST_F(VolumetricCloudsTest, MalformedFilesAreRefusedWithAReasonAndLeaveTheCloudEmpty) {
    Bytes good = content::BuildCloudFile(4, 5.0f, 3u);
    Bytes negative = good, huge = good, shortByOne(good.begin(), good.end() - 1);
    const int32_t minusOne = -1, tooMany = CLOUD_PARTICLE_LIMIT + 1;
    // Only the leading count is overwritten; the blocks after it stay as they were, so these two
    // cases test the count's range.
    std::memcpy(negative.data(), &minusOne, 4);
    std::memcpy(huge.data(), &tooMany, 4);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "hold no particle count"},
        {"three bytes", {1, 0, 0}, "hold no particle count"},
        {"negative count", negative, "is not within"},
        {"count above the limit", huge, "is not within"},
        {"one byte short", shortByOne, "are fewer than 4 particles need"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumetricCloud cloud{};
        // The cloud is filled first, so finding it empty afterwards proves that a refused file
        // clears old particles.
        ParseCloud(good.data(), good.size(), "first.dat", &cloud, 0, 0, 0);
        EXPECT_FALSE(ParseCloud(c.bytes.data(), c.bytes.size(), c.name, &cloud, 0, 0, 0));
        EXPECT_TRUE(cloud.particles.empty());
        EXPECT_EQ(cloud.fullCount, 0);
        EXPECT_NE(Log().find(std::string("Cloud file '") + c.name + "' refused"), std::string::npos);
        EXPECT_NE(Log().find(c.reason), std::string::npos);
    }
    // Bytes after the blocks are not read.
    Bytes longer = good;
    // Four particles need 4 + 4 x 32 = 132 bytes. This file has 133 and is accepted, while the
    // 131-byte one above is refused.
    longer.push_back(9);
    VolumetricCloud cloud{};
    EXPECT_TRUE(ParseCloud(longer.data(), longer.size(), "longer.dat", &cloud, 0, 0, 0));
    EXPECT_EQ(cloud.particles.size(), 4u);
}

TEST_F(VolumetricCloudsTest, ThirtyCloudsAreMadeWithOrWithoutTheirFiles) {
    VolumetricClouds clouds{};
    // No cloud files have been written yet, so every cloud is counted but holds no particles.
    CreateVolumetricClouds(&clouds, CLOUD_HALF_EXTENT, CLOUD_HEIGHT);
    EXPECT_EQ(clouds.count, VOLUMETRIC_CLOUD_COUNT);
    for (const VolumetricCloud& cloud : clouds.clouds) EXPECT_TRUE(cloud.particles.empty());
    std::vector<std::string> lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Generated 30 Volumetric Clouds!"), lines.end());

    // With every file present each cloud has particles around a whole-number
    // centre in -400 .. 399 at height 200; a file that is refused gives an empty cloud.
    for (int i = 0; i < CLOUD_FILE_COUNT; ++i) {
        Bytes one = content::BuildCloudFile(1, 0.0f, 1u);  // its one particle sits on the centre
        // Two bytes cannot hold the 4-byte count, so this file is refused, and the loop below has
        // to skip clouds left empty.
        if (i == 3) one.resize(2);
        Put("data/clouds/cloud" + std::to_string(i) + ".dat", AsText(one));
    }
    // The same object is built a second time; its count must be 30 again, not 60.
    CreateVolumetricClouds(&clouds, CLOUD_HALF_EXTENT, CLOUD_HEIGHT);
    EXPECT_EQ(clouds.count, VOLUMETRIC_CLOUD_COUNT);
    int filled = 0;
    for (const VolumetricCloud& cloud : clouds.clouds) {
        if (cloud.particles.empty()) continue;
        ++filled;
        const float* p = cloud.particles[0].position;
        EXPECT_EQ(p[0], std::floor(p[0]));
        EXPECT_EQ(p[2], std::floor(p[2]));
        EXPECT_GE(p[0], -400.0f);
        EXPECT_LE(p[0], 399.0f);
        EXPECT_GE(p[2], -400.0f);
        EXPECT_LE(p[2], 399.0f);
        EXPECT_FLOAT_EQ(p[1], 200.0f);
    }
    // Without this the position checks would pass even if every cloud were empty.
    EXPECT_GT(filled, 0);
}

// The limits are squared distances: 2500, 10000, 40000 and 90000 stand for 50, 100, 200 and 300
// units. Passing each one halves the count, and a distance exactly on the first limit still gives
// the full count. At the far end 1024 becomes 64, while 256 would become 16 and is raised to 32.
TEST(VolumetricCloudOperations, ParticleCountsHalveWithDistanceDownToThirtyTwo) {
    const struct {
        int32_t full;
        float squaredDistance;
        int32_t expected;
    } cases[] = {
        {512, 0.0f, 512},    {512, 2500.0f, 512}, {512, 2500.1f, 256}, {512, 10000.1f, 128}, {512, 40000.1f, 64},
        {512, 90000.1f, 32}, {512, 1e9f, 32},     {256, 90000.1f, 32}, {1024, 90000.1f, 64}, {10, 0.0f, 32},
    };
    for (const auto& c : cases) {
        VolumetricCloud cloud{};
        // The particle list stays empty, because the result follows from the full count alone. A
        // full count of 10 still gives 32, so the result can exceed what the cloud holds.
        cloud.fullCount = c.full;
        EXPECT_EQ(GetCloudParticleCount(cloud, c.squaredDistance), c.expected) << c.full << " at " << c.squaredDistance;
    }
}

TEST(VolumetricCloudOperations, DistancesSortNearestFirstAndEitherOrderOnRequest) {
    VolumetricCloud cloud{};
    // The value 5 appears twice, so neighbours may have equal keys and the order checks allow
    // equality.
    const float xs[] = {30.0f, 5.0f, 100.0f, 5.0f, 60.0f};
    for (float x : xs) {
        CloudParticle p{};
        p.position[0] = x;
        cloud.particles.push_back(p);
    }
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    // This call both fills the sort keys and leaves the particles nearest first; no separate sort
    // is needed before the check.
    ComputeCloudParticleDistances(&cloud, eye);
    for (size_t i = 1; i < cloud.particles.size(); ++i)
        EXPECT_LE(cloud.particles[i - 1].sortKey, cloud.particles[i].sortKey);
    // The key is close to the plain distance, not its square, and the tolerance of 1 leaves room
    // for an approximate root.
    EXPECT_NEAR(cloud.particles.back().sortKey, 100.0f, 1.0f);
    SortCloudParticles(&cloud, CLOUD_FARTHEST_FIRST);
    for (size_t i = 1; i < cloud.particles.size(); ++i)
        EXPECT_GE(cloud.particles[i - 1].sortKey, cloud.particles[i].sortKey);
    // Checks that whole particles move with their keys, not the keys alone.
    EXPECT_FLOAT_EQ(cloud.particles.front().position[0], 100.0f);
}

}  // namespace
