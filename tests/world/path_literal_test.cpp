// The game's search written out step by step with plain arrays and a linear scan
// of the heap for re-parented cells; the path finder must find the very same
// cells on every grid.
#include <cstdlib>
#include <vector>

#include "path_fixture.h"

namespace {

struct LiteralSearch {
    std::vector<int> marker = std::vector<int>(WALKABILITY_BYTES, 0);
    std::vector<int> px = std::vector<int>(WALKABILITY_BYTES), py = std::vector<int>(WALKABILITY_BYTES);
    std::vector<int> g = std::vector<int>(WALKABILITY_BYTES);
    std::vector<int> ix, iy, f, h, heap;
    std::vector<std::pair<int, int>> path;

    int Run(const WalkabilityTable& t, int sx, int sy, int tx, int ty) {
        const int closed = 2, open = 1;
        std::fill(marker.begin(), marker.end(), 0);
        auto blocked = [&](int x, int y) { return WalkabilityBlocked(t.cells[x * 512 + y]); };
        ix = {0, sx};
        iy = {0, sy};
        f = {0, 0};
        h = {0, 0};
        heap = {0, 1};
        int count = 1;
        g[sx * 512 + sy] = 0;
        path.clear();
        for (;;) {
            int item = heap[1];
            int cx = ix[item], cy = iy[item];
            marker[cx * 512 + cy] = closed;
            heap[1] = heap[count];
            --count;
            for (int v = 1;;) {
                int u = v;
                if (2 * u + 1 <= count) {
                    if (f[heap[u]] >= f[heap[2 * u]]) v = 2 * u;
                    if (f[heap[v]] >= f[heap[2 * u + 1]]) v = 2 * u + 1;
                } else if (2 * u <= count) {
                    if (f[heap[u]] >= f[heap[2 * u]]) v = 2 * u;
                }
                if (u == v) break;
                std::swap(heap[u], heap[v]);
            }
            for (int y = cy - 1; y <= cy + 1; ++y) {
                for (int x = cx - 1; x <= cx + 1; ++x) {
                    if (x < 0 || y < 0 || x > 511 || y > 511) continue;
                    if (marker[x * 512 + y] == closed || blocked(x, y)) continue;
                    if (x == cx - 1 && y == cy - 1 && (blocked(cx - 1, cy) || blocked(cx, cy - 1))) continue;
                    if (x == cx - 1 && y == cy + 1 && (blocked(cx, cy + 1) || blocked(cx - 1, cy))) continue;
                    if (x == cx + 1 && y == cy - 1 && (blocked(cx, cy - 1) || blocked(cx + 1, cy))) continue;
                    if (x == cx + 1 && y == cy + 1 && (blocked(cx + 1, cy) || blocked(cx, cy + 1))) continue;
                    int step = (std::abs(x - cx) == 1 && std::abs(y - cy) == 1) ? 14 : 10;
                    int cell = x * 512 + y;
                    if (marker[cell] != open) {
                        ix.push_back(x);
                        iy.push_back(y);
                        int n = int(ix.size()) - 1;
                        g[cell] = g[cx * 512 + cy] + step;
                        h.push_back(10 * (std::abs(x - tx) + std::abs(y - ty)));
                        f.push_back(g[cell] + h[n]);
                        px[cell] = cx;
                        py[cell] = cy;
                        marker[cell] = open;
                        ++count;
                        if (int(heap.size()) <= count) heap.resize(count + 1);
                        heap[count] = n;
                        for (int m = count; m != 1 && f[heap[m]] <= f[heap[m / 2]]; m /= 2)
                            std::swap(heap[m], heap[m / 2]);
                    } else if (g[cx * 512 + cy] + step < g[cell]) {
                        px[cell] = cx;
                        py[cell] = cy;
                        g[cell] = g[cx * 512 + cy] + step;
                        for (int k = 1; k <= count; ++k) {
                            if (ix[heap[k]] == x && iy[heap[k]] == y) {
                                f[heap[k]] = h[heap[k]] + g[cell];
                                for (int m = k; m != 1 && f[heap[m]] < f[heap[m / 2]]; m /= 2)
                                    std::swap(heap[m], heap[m / 2]);
                                break;
                            }
                        }
                    }
                }
            }
            if (marker[tx * 512 + ty] == open) break;
            if (count == 0) return PATH_NONE;
        }
        for (int x = tx, y = ty; x != sx || y != sy;) {
            path.insert(path.begin(), {x, y});
            int cell = x * 512 + y;
            x = px[cell];
            y = py[cell];
        }
        return PATH_FOUND;
    }
};

TEST(PathFinderOrder, SameCellsAsTheSearchWrittenOutLiterally) {
    LiteralSearch literal;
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
        ASSERT_EQ(PathState.length, int(literal.path.size())) << "round " << round;
        for (int n = 1; n <= PathState.length; ++n) {
            ASSERT_EQ(GetPathCellX(n), literal.path[n - 1].first) << "round " << round << " cell " << n;
            ASSERT_EQ(GetPathCellY(n), literal.path[n - 1].second) << "round " << round << " cell " << n;
        }
    }
}

}  // namespace
