// The generated occlusion map: open ground is fully lit, the floor of a deep
// trench sees less of the sky, and the map's rows run along the world's x as
// the game's own maps do.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "contentgen/terrain_lighting.h"

namespace {

using namespace content;

constexpr int kGrid = 513;
constexpr int kSize = 32;

int Grey(const Image& map, int row, int column) { return int(map.At(column, row) & 0xFF); }

// The world's x of grid row i and of map row r.
int MapRowOfGridRow(int i) { return (i * 8) * kSize / 4096; }

}  // namespace

TEST(TerrainLighting, OcclusionFollowsTheGround) {
    const std::vector<std::array<float, 3>> directions =
        ParseHemispherePoints("5\n0 2 0\n1 0.35 0\n-1 0.35 0\n0 0.35 1\n0 0.35 -1\n");
    ASSERT_EQ(directions.size(), 5u);

    // Open ground at one height: every direction reaches the sky.
    std::vector<uint8_t> flat(size_t(kGrid) * kGrid, 100);
    const Image open = AmbientOcclusionMap(flat, directions, kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) ASSERT_EQ(Grey(open, r, c), 255) << r << " " << c;

    // A wall of high ground across grid rows 300 .. 340 (world x): just before it
    // the ray towards +x meets it, the others do not; far away nothing changes.
    std::vector<uint8_t> wall = flat;
    for (int i = 300; i <= 340; ++i)
        for (int j = 0; j < kGrid; ++j) wall[size_t(i) * kGrid + j] = 255;
    const Image shaded = AmbientOcclusionMap(wall, directions, kSize);
    const int before = MapRowOfGridRow(300) - 1;
    EXPECT_LT(Grey(shaded, before, kSize / 2), 255);
    EXPECT_GT(Grey(shaded, before, kSize / 2), 0) << "straight up stays open";
    EXPECT_EQ(Grey(shaded, 2, kSize / 2), 255);
    // Along z (the columns) the same wall changes nothing across the map.
    EXPECT_EQ(Grey(shaded, before, 3), Grey(shaded, before, kSize - 4));

    // No directions, or a grid of the wrong size: a black map, nothing read out of bounds.
    EXPECT_EQ(Grey(AmbientOcclusionMap(flat, {}, kSize), 5, 5), 0);
    EXPECT_EQ(Grey(AmbientOcclusionMap(std::vector<uint8_t>(10), directions, kSize), 5, 5), 0);
    EXPECT_TRUE(ParseHemispherePoints("x").empty());
    EXPECT_EQ(ParseHemispherePoints("3\n1 1 1\n").size(), 1u);
}
