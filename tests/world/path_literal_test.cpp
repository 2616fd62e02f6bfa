// The path finder against the game's search written out literally: the very
// same result, expanded cells and path on every grid.
#include <cstdlib>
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
