/*
 * Checks how ground heights turn into walkable and blocked cells, and how the table is written out
 * as a picture. Each test sets the heights, runs GenerateWalkabilityTable and reads the cells
 * through the global pointer's target, a table owned by the fixture. The cells are input as well
 * as output: whatever is blocked before a run stays blocked after it.
 */
#include <cstring>

#include "city/walkability.h"
#include "terrain_fixture.h"

namespace {

class Walkability : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        std::memset(table.cells, 0, sizeof table.cells);
        CityWalkability = &table;
    }
    void TearDown() override {
        CityWalkability = nullptr;
        TerrainFixture::TearDown();
    }
    uint8_t& Cell(int i, int j) { return table.cells[i * WALKABILITY_SIZE + j]; }
    WalkabilityTable table;
};

TEST_F(Walkability, GroundHeightDecidesOnAZeroedTable) {
    struct Case {
        uint8_t height;
        uint8_t expected;
    } cases[] = {{0, BLOCKED}, {59, BLOCKED}, {60, WALKABLE}, {200, WALKABLE}};
    for (const Case& c : cases) {
        Fill(c.height);
        // Without this the cells blocked at height 59 would still be blocked at height 60.
        std::memset(table.cells, 0, sizeof table.cells);
        GenerateWalkabilityTable();
        // A stride of 4099 is eight rows of 512 cells plus three, so the samples move across the
        // columns.
        for (int k = 0; k < WALKABILITY_BYTES; k += 4099) ASSERT_EQ(table.cells[k], c.expected) << int(c.height);
        ASSERT_EQ(Cell(511, 511), c.expected);
    }
}

TEST_F(Walkability, BlockedPointsStayBlocked) {
    Fill(100);
    Cell(10, 10) = 2;    // a tree placed there
    Cell(20, 20) = 200;  // many placements: still blocked
    Cell(30, 30) = 1;    // blocked by an earlier rebuild
    // Any nonzero count comes out as the single value BLOCKED.
    GenerateWalkabilityTable();
    EXPECT_EQ(Cell(10, 10), BLOCKED);
    EXPECT_EQ(Cell(20, 20), BLOCKED);
    EXPECT_EQ(Cell(30, 30), BLOCKED);
    EXPECT_EQ(Cell(40, 40), WALKABLE);

    // Lowered below 60 and raised again: blocked for good.
    Fill(40);
    GenerateWalkabilityTable();
    Fill(100);
    GenerateWalkabilityTable();
    EXPECT_EQ(Cell(40, 40), BLOCKED);
}

TEST_F(Walkability, PictureShowsWalkableWhiteAndBlockedBlack) {
    Fill(100);
    Height(5, 7) = 0;  // grid point (5, 7) and the triangles touching it dip below 60
    GenerateWalkabilityTable();
    ASSERT_EQ(Cell(5, 7), BLOCKED);
    std::vector<uint8_t> bmp = ReadBytes(dir + "/ai_walkability_table.bmp");
    // A 54-byte header and three bytes a pixel. A row of 1536 bytes is a multiple of four, so it
    // needs no padding.
    ASSERT_EQ(bmp.size(), 54u + 512u * 512u * 3u);
    EXPECT_EQ(BmpPixel(bmp, 5, 7), 0x000000u);
    EXPECT_EQ(BmpPixel(bmp, 100, 100), 0xFFFFFFu);
}

}  // namespace
