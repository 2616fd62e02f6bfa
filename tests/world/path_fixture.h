// Grids for the path tests, drawn as text ('#' blocked, '.' open, 'S' start,
// 'T' target, 'X' a blocked target) in the corner of a 512 x 512 walkability table whose other cells
// are blocked, and a plain breadth-first reference of what is reachable.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "city/walkability.h"
#include "world/path_finder.h"

struct TextGrid {
    WalkabilityTable table;
    int startX = 0, startY = 0, targetX = 0, targetY = 0;
};

// Row r of the text is x = r, column c is y = c. Cells outside the drawing are
// blocked unless `openOutside` is set.
inline void DrawGrid(TextGrid& grid, const std::vector<std::string>& rows, bool openOutside = false) {
    std::memset(grid.table.cells, openOutside ? WALKABLE : BLOCKED, sizeof grid.table.cells);
    for (size_t x = 0; x < rows.size(); ++x) {
        for (size_t y = 0; y < rows[x].size(); ++y) {
            char ch = rows[x][y];
            grid.table.cells[x * WALKABILITY_SIZE + y] = (ch == '#' || ch == 'X') ? BLOCKED : WALKABLE;
            if (ch == 'S') grid.startX = int(x), grid.startY = int(y);
            if (ch == 'T' || ch == 'X') grid.targetX = int(x), grid.targetY = int(y);
        }
    }
}

inline bool Open(const WalkabilityTable& table, int x, int y) {
    return x >= 0 && y >= 0 && x < WALKABILITY_SIZE && y < WALKABILITY_SIZE &&
           !WalkabilityBlocked(table.cells[x * WALKABILITY_SIZE + y]);
}

// Whether the target is reachable with the finder's moves: eight neighbours, a
// diagonal only when both orthogonal cells it passes are open.
inline bool Reachable(const WalkabilityTable& table, int sx, int sy, int tx, int ty) {
    if (!Open(table, tx, ty)) return false;
    std::vector<uint8_t> seen(WALKABILITY_BYTES, 0);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    seen[sx * WALKABILITY_SIZE + sy] = 1;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        if (x == tx && y == ty) return true;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                int nx = x + dx, ny = y + dy;
                if (!Open(table, nx, ny) || seen[nx * WALKABILITY_SIZE + ny]) continue;
                if (dx && dy && (!Open(table, nx, y) || !Open(table, x, ny))) continue;
                seen[nx * WALKABILITY_SIZE + ny] = 1;
                queue.push_back({nx, ny});
            }
        }
    }
    return false;
}

// Checks the path in bank 1: adjacent steps from the start, open cells, no
// corner cutting, ending on the target.
inline void ExpectValidPath(const WalkabilityTable& table, int sx, int sy, int tx, int ty) {
    ASSERT_GT(PathState.length, 0);
    int x = sx, y = sy;
    for (int n = 1; n <= PathState.length; ++n) {
        int nx = GetPathCellX(n), ny = GetPathCellY(n);
        ASSERT_LE(std::abs(nx - x), 1) << "step " << n;
        ASSERT_LE(std::abs(ny - y), 1) << "step " << n;
        ASSERT_FALSE(nx == x && ny == y) << "step " << n;
        ASSERT_TRUE(Open(table, nx, ny)) << "step " << n;
        if (nx != x && ny != y) {
            ASSERT_TRUE(Open(table, nx, y) && Open(table, x, ny)) << "corner cut at step " << n;
        }
        x = nx;
        y = ny;
    }
    EXPECT_EQ(x, tx);
    EXPECT_EQ(y, ty);
}
