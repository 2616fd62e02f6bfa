/*
 * Checks FindPath on drawn, open and random grids, comparing its answer with the breadth-first
 * search in Reachable. A path that is found is then walked cell by cell by ExpectValidPath, which
 * does not ask for the shortest one; exact lengths are checked only on open grids. The path is
 * left in the shared PathState, so it has to be examined before the next search replaces it.
 */
#include <cstdlib>
#include <cstring>
#include <memory>

#include "path_fixture.h"

namespace {

struct GridCase {
    const char* name;
    std::vector<std::string> rows;
    int expected;
};

// In "diagonal gap only" the step from (1, 1) to (2, 2) passes (2, 1) and (1, 2), both blocked, so
// there is no path. In "round a corner" (2, 1) is open, and the path must go through it because
// (1, 2) still forbids the diagonal.
const GridCase kGrids[] = {
    {"open", {"S......", ".......", "......T"}, PATH_FOUND},
    {"blocked target", {"S...", "...X"}, PATH_NONE},
    {"target beside a wall", {"S..#", "...T"}, PATH_FOUND},
    {"wall with a gap", {"S.#....", "..#....", "..#..T.", "....#.."}, PATH_FOUND},
    {"closed wall", {"S.#....", "..#....", "..#..T.", "..#...."}, PATH_NONE},
    {"diagonal gap only", {"S.#...", "..#...", "##....", "....T."}, PATH_NONE},
    {"round a corner, not across it", {"S.#...", "..#...", "#....T"}, PATH_FOUND},
    {"maze",
     {"S#.........", ".#.#######.", ".#.#.....#.", ".#.#.###.#.", ".#.#.#T#.#.", ".#.#.#.#.#.", ".#...#...#.",
      ".#########.", "..........."},
     PATH_FOUND},
    {"enclosed target", {"S......", "..###..", "..#T#..", "..###..", "......."}, PATH_NONE},
};

TEST(PathFinder, TableOfGridsMatchesTheReferenceAndGivesValidPaths) {
    for (const GridCase& c : kGrids) {
        TextGrid grid;
        DrawGrid(grid, c.rows);
        int result = FindPath(grid.table, grid.startX, grid.startY, grid.targetX, grid.targetY);
        EXPECT_EQ(result, c.expected) << c.name;
        // Tests the expected column as well: a wrongly drawn grid disagrees with the reference.
        EXPECT_EQ(result == PATH_FOUND, Reachable(grid.table, grid.startX, grid.startY, grid.targetX, grid.targetY))
            << c.name;
        if (result == PATH_FOUND) ExpectValidPath(grid.table, grid.startX, grid.startY, grid.targetX, grid.targetY);
    }
}

TEST(PathFinder, StraightRunOnAnOpenGrid) {
    TextGrid grid;
    DrawGrid(grid, {}, true);
    ASSERT_EQ(FindPath(grid.table, 0, 0, 3, 0), PATH_FOUND);
    // The length leaves out the start cell, so (0, 0) to (3, 0) is 3, and path cells are numbered
    // from 1.
    ASSERT_EQ(PathState.length, 3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(GetPathCellX(n), n);
        EXPECT_EQ(GetPathCellY(n), 0);
    }
    // Numbers outside 1 to length read as 0. For 4 this differs from the last cell, whose x is 3.
    EXPECT_EQ(GetPathCellX(0), 0);
    EXPECT_EQ(GetPathCellX(4), 0);
}

TEST(PathFinder, TargetsOutsideTheGridAreClampedAndStartsOutsideRefused) {
    TextGrid grid;
    DrawGrid(grid, {}, true);
    // The target (900, -40) becomes (511, 0).
    ASSERT_EQ(FindPath(grid.table, 505, 2, 900, -40), PATH_FOUND);
    ExpectValidPath(grid.table, 505, 2, 511, 0);
    EXPECT_EQ(FindPath(grid.table, -1, 0, 5, 5), PATH_NONE);
    EXPECT_EQ(FindPath(grid.table, 0, 512, 5, 5), PATH_NONE);
}

TEST(PathFinder, StartOnTargetLeavesNoStalePath) {
    TextGrid grid;
    DrawGrid(grid, {}, true);
    ASSERT_EQ(FindPath(grid.table, 10, 10, 20, 20), PATH_FOUND);
    ASSERT_GT(PathState.length, 0);
    EXPECT_EQ(FindPath(grid.table, 7, 7, 7, 7), PATH_ALREADY_THERE);
    EXPECT_EQ(PathState.length, 0);
    // The target is clamped to (511, 511) before it is compared with the start, so this too counts
    // as already there.
    EXPECT_EQ(FindPath(grid.table, 511, 511, 600, 600), PATH_ALREADY_THERE);
}

// Everything outside the drawing is blocked, so the middle cell is the only way from (0, 0) to (0,
// 2).
TEST(PathFinder, AnyNonZeroByteBlocks) {
    TextGrid grid;
    DrawGrid(grid, {"S.T"}, false);
    grid.table.cells[0 * WALKABILITY_SIZE + 1] = 2;  // a placed tree
    EXPECT_EQ(FindPath(grid.table, 0, 0, 0, 2), PATH_NONE);
}

// The table alone on the heap, so that a read past its end shows under the
// address checker: searches round the last cells of the last column.
TEST(PathFinder, CellsBesideTheLastColumnAreReadInsideTheTable) {
    auto table = std::make_unique<WalkabilityTable>();
    std::memset(table->cells, WALKABLE, sizeof table->cells);
    const int last = WALKABILITY_SIZE - 1;
    // The last cell has index 511 * 512 + 511 = 262143, so a neighbour taken at y + 1 without a
    // bounds check would be read just past the table.
    ASSERT_EQ(FindPath(*table, last - 1, last - 1, last, last), PATH_FOUND);
    EXPECT_EQ(PathState.length, 1);
    ASSERT_EQ(FindPath(*table, last, last, last - 3, last - 2), PATH_FOUND);
    // Three cells in x and two in y take two diagonal steps and one straight one.
    EXPECT_EQ(PathState.length, 3);
}

TEST(PathFinder, RandomGridsAgreeWithTheReference) {
    // A fixed seed gives the same grids on each run with the same library, so a failing round can
    // be repeated.
    std::srand(7);
    TextGrid grid;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> rows(40, std::string(40, '.'));
        for (auto& row : rows)
            for (char& ch : row) ch = std::rand() % 100 < 35 ? '#' : '.';
        rows[0][0] = 'S';
        int tx = std::rand() % 40, ty = std::rand() % 40;
        DrawGrid(grid, rows);
        // A target on the start gives PATH_ALREADY_THERE, while Reachable returns true, so the
        // comparison below would fail.
        if (tx == 0 && ty == 0) continue;
        int result = FindPath(grid.table, 0, 0, tx, ty);
        bool reachable = Reachable(grid.table, 0, 0, tx, ty);
        ASSERT_EQ(result == PATH_FOUND, reachable) << "round " << round;
        if (reachable) ExpectValidPath(grid.table, 0, 0, tx, ty);
    }
}

TEST(PathFinder, CityTableIsSearchedWhenSet) {
    TextGrid grid;
    DrawGrid(grid, {"S.T"});
    CityWalkability = nullptr;
    EXPECT_EQ(FindPath(0, 0, 0, 2), PATH_NONE);
    CityWalkability = &grid.table;
    EXPECT_EQ(FindPath(0, 0, 0, 2), PATH_FOUND);
    // The pointer refers to a local grid and must not outlive it.
    CityWalkability = nullptr;
}

}  // namespace
