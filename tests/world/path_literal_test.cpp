// The path finder against the game's search written out literally: the very
// same result, expanded cells and path on every grid.
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "path_fixture.h"
#include "support/literal_path_search.h"

namespace {

TEST(PathFinderOrder, SameCellsAsTheSearchWrittenOutLiterally) {
    LiteralPathSearch literal;
    TextGrid grid;
    std::srand(3);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> rows(48, std::string(48, '.'));
        int density = 10 + 5 * (round % 5);
        for (auto& row : rows)
            for (char& ch : row) ch = std::rand() % 100 < density ? '#' : '.';
        DrawGrid(grid, rows, round % 2 == 1);
        int sx = std::rand() % 48, sy = std::rand() % 48, tx = std::rand() % 48, ty = std::rand() % 48;
        grid.table.cells[sx * 512 + sy] = WALKABLE;
        grid.table.cells[tx * 512 + ty] = WALKABLE;
        if (sx == tx && sy == ty) continue;
        int expected = literal.Run(grid.table, sx, sy, tx, ty);
        ASSERT_EQ(FindPath(grid.table, sx, sy, tx, ty), expected) << "round " << round;
        if (expected != PATH_FOUND) continue;
        EXPECT_EQ(PathNodesExpanded(), literal.expanded) << "round " << round;
        const std::vector<std::pair<int, int>> path = literal.Path(sx, sy, tx, ty);
        ASSERT_EQ(PathState.length, int(path.size())) << "round " << round;
        for (int n = 1; n <= PathState.length; ++n) {
            ASSERT_EQ(GetPathCellX(n), path[n - 1].first) << "round " << round << " cell " << n;
            ASSERT_EQ(GetPathCellY(n), path[n - 1].second) << "round " << round << " cell " << n;
        }
    }
}

}  // namespace

// One query against the literal search: the same answer, expansions and path.
void ExpectSameAsLiteral(LiteralPathSearch& literal, const WalkabilityTable& table, int sx, int sy, int tx, int ty) {
    SCOPED_TRACE(testing::Message() << "(" << sx << ", " << sy << ") to (" << tx << ", " << ty << ")");
    int expected = literal.Run(table, sx, sy, tx, ty);
    ASSERT_EQ(FindPath(table, sx, sy, tx, ty), expected);
    if (expected != PATH_FOUND) return;
    ASSERT_EQ(PathNodesExpanded(), literal.expanded);
    const std::vector<std::pair<int, int>> path = literal.Path(sx, sy, tx, ty);
    ASSERT_EQ(PathState.length, int(path.size()));
    for (int n = 1; n <= PathState.length; ++n) {
        ASSERT_EQ(GetPathCellX(n), path[n - 1].first) << "cell " << n;
        ASSERT_EQ(GetPathCellY(n), path[n - 1].second) << "cell " << n;
    }
}

// Opens both ends of every query, then checks each against the literal search;
// returns how many of them found a path.
template <size_t N>
int OpenEndsAndCompare(LiteralPathSearch& literal, WalkabilityTable& table, const int (&queries)[N][4]) {
    for (const auto& q : queries) {
        table.cells[q[0] * WALKABILITY_SIZE + q[1]] = WALKABLE;
        table.cells[q[2] * WALKABILITY_SIZE + q[3]] = WALKABLE;
    }
    int found = 0;
    for (const auto& q : queries) {
        ExpectSameAsLiteral(literal, table, q[0], q[1], q[2], q[3]);
        found += PathState.length > 0;
    }
    return found;
}

// The whole 512 x 512 table and searches along its edges and corners; then one
// search repeated after exactly as many others elsewhere as the finder makes
// between two clearings of its cell marks, and after one more, so that what the
// first left behind would show in the repeat.
TEST(PathFinderOrder, WholeGridEdgesAndSearchesAcrossMarkClearingMatchTheLiteralSearch) {
    static LiteralPathSearch literal;
    static TextGrid grid;
    std::srand(11);
    DrawGrid(grid, {}, true);
    for (uint8_t& cell : grid.table.cells) cell = std::rand() % 100 < 25 ? BLOCKED : WALKABLE;
    const int last = WALKABILITY_SIZE - 1;
    const int edgeQueries[][4] = {
        {0, 0, 20, 20},          {last, last, last - 20, last - 15},
        {0, last, 18, last - 3}, {last, 0, last - 2, 25},
        {0, 200, 0, 240},        {last, 300, last, 260},
        {100, last, 140, last},  {230, 0, 200, 1},
        {3, 3, 60, 45},
    };
    EXPECT_GE(OpenEndsAndCompare(literal, grid.table, edgeQueries), 6);  // most of them reach their target

    grid.table.cells[300 * WALKABILITY_SIZE + 300] = grid.table.cells[301 * WALKABILITY_SIZE + 302] = WALKABLE;
    grid.table.cells[300 * WALKABILITY_SIZE + 301] = WALKABLE;
    for (int between : {PATH_SEARCHES_PER_MARK_CLEAR - 1, PATH_SEARCHES_PER_MARK_CLEAR}) {
        ExpectSameAsLiteral(literal, grid.table, last, last, last - 20, last - 15);
        ASSERT_GT(PathState.length, 0);
        for (int n = 0; n < between; ++n) ASSERT_EQ(FindPath(grid.table, 300, 300, 301, 302), PATH_FOUND);
        ExpectSameAsLiteral(literal, grid.table, last, last, last - 20, last - 15);
    }
}

// Blocked cells holding every kind of non-zero byte, next to open cells and
// along the last columns and rows, read as blocked exactly as the literal search
// reads them.
TEST(PathFinderOrder, BlockingBytesOfAnyValueMatchTheLiteralSearch) {
    static LiteralPathSearch literal;
    static TextGrid grid;
    const uint8_t blockers[] = {1, 2, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    std::srand(17);
    DrawGrid(grid, {}, true);
    for (uint8_t& cell : grid.table.cells)
        cell = std::rand() % 100 < 30 ? blockers[std::rand() % std::size(blockers)] : WALKABLE;
    const int last = WALKABILITY_SIZE - 1;
    const int queries[][4] = {
        {100, 100, 140, 130},         {250, 400, 200, 460},
        {40, last - 1, 90, last - 2}, {last - 1, 300, last - 40, 290},
        {300, last, 330, last - 1},   {last, last - 1, last - 30, last - 30},
    };
    EXPECT_GE(OpenEndsAndCompare(literal, grid.table, queries), 4);

    // A ring of one byte value in the middle of an open grid: nothing leaves it.
    for (uint8_t blocker : blockers) {
        SCOPED_TRACE(int(blocker));
        DrawGrid(grid, {}, true);
        for (int k = 200; k <= 204; ++k)
            grid.table.cells[200 * WALKABILITY_SIZE + k] = grid.table.cells[204 * WALKABILITY_SIZE + k] =
                grid.table.cells[k * WALKABILITY_SIZE + 200] = grid.table.cells[k * WALKABILITY_SIZE + 204] = blocker;
        EXPECT_EQ(FindPath(grid.table, 202, 202, 190, 190), PATH_NONE);
        EXPECT_EQ(FindPath(grid.table, 201, 201, 203, 203), PATH_FOUND);
    }
}
