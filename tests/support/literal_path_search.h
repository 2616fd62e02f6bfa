// The game's path search written out step by step: plain arrays, items appended
// to vectors, a linear scan of the heap for a re-parented cell. The path finder
// must expand the very same cells and find the very same path; the tests check
// that and the path benchmark measures beside it. A marker generation in place
// of clearing the markers keeps its set-up as cheap as the path finder's.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "city/walkability.h"
#include "world/path_finder.h"

struct LiteralPathSearch {
    static constexpr int N = WALKABILITY_SIZE;

    // The open list's operations in the order Run makes them, kept when `trace`
    // is set: what any search that expands the same cells in the same order
    // must do to its heap.
    enum HeapStepKind : int { PUSH, POP, LOWER };
    struct HeapStep {
        HeapStepKind kind;
        int item;  // PUSH, LOWER: the item; its new F in f
        int f;
    };
    std::vector<HeapStep>* trace = nullptr;

    std::vector<int> marker = std::vector<int>(WALKABILITY_BYTES, 0);
    std::vector<int> px = std::vector<int>(WALKABILITY_BYTES), py = std::vector<int>(WALKABILITY_BYTES);
    std::vector<int> g = std::vector<int>(WALKABILITY_BYTES);
    std::vector<int> ix, iy, f, h, heap;
    int generation = 0;
    int expanded = 0;  // cells taken off the heap by the last Run

    // PATH_FOUND, PATH_NONE or PATH_ALREADY_THERE, as FindPath answers.
    int Run(const WalkabilityTable& t, int sx, int sy, int tx, int ty) {
        generation += 2;
        const int closed = generation, open = generation - 1;
        expanded = 0;
        if (sx == tx && sy == ty) return PATH_ALREADY_THERE;
        auto blocked = [&](int x, int y) { return WalkabilityBlocked(t.cells[x * N + y]); };
        if (blocked(tx, ty)) return PATH_NONE;
        ix.assign({0, sx});
        iy.assign({0, sy});
        f.assign({0, 0});
        h.assign({0, 0});
        heap.assign({0, 1});
        int count = 1;
        g[sx * N + sy] = 0;
        for (;;) {
            int item = heap[1];
            if (trace) trace->push_back({POP, item, 0});
            int cx = ix[item], cy = iy[item];
            ++expanded;
            marker[cx * N + cy] = closed;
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
                    if (x < 0 || y < 0 || x > N - 1 || y > N - 1) continue;
                    if (marker[x * N + y] == closed || blocked(x, y)) continue;
                    // No cutting a corner: a diagonal step needs both cells beside it open.
                    if (x != cx && y != cy && (blocked(x, cy) || blocked(cx, y))) continue;
                    int step = (x != cx && y != cy) ? 14 : 10;
                    int cell = x * N + y;
                    if (marker[cell] != open) {
                        ix.push_back(x);
                        iy.push_back(y);
                        int n = int(ix.size()) - 1;
                        g[cell] = g[cx * N + cy] + step;
                        h.push_back(10 * (std::abs(x - tx) + std::abs(y - ty)));
                        f.push_back(g[cell] + h[n]);
                        px[cell] = cx;
                        py[cell] = cy;
                        marker[cell] = open;
                        ++count;
                        if (int(heap.size()) <= count) heap.resize(count + 1);
                        heap[count] = n;
                        if (trace) trace->push_back({PUSH, n, f[n]});
                        for (int m = count; m != 1 && f[heap[m]] <= f[heap[m / 2]]; m /= 2)
                            std::swap(heap[m], heap[m / 2]);
                    } else if (g[cx * N + cy] + step < g[cell]) {
                        px[cell] = cx;
                        py[cell] = cy;
                        g[cell] = g[cx * N + cy] + step;
                        for (int k = 1; k <= count; ++k) {
                            if (ix[heap[k]] == x && iy[heap[k]] == y) {
                                f[heap[k]] = h[heap[k]] + g[cell];
                                if (trace) trace->push_back({LOWER, heap[k], f[heap[k]]});
                                for (int m = k; m != 1 && f[heap[m]] < f[heap[m / 2]]; m /= 2)
                                    std::swap(heap[m], heap[m / 2]);
                                break;
                            }
                        }
                    }
                }
            }
            if (marker[tx * N + ty] == open) return PATH_FOUND;
            if (count == 0) return PATH_NONE;
        }
    }

    // The cells of the path the last Run found, from the first step to the
    // target (the start left out), as (x, y).
    std::vector<std::pair<int, int>> Path(int sx, int sy, int tx, int ty) const {
        std::vector<std::pair<int, int>> path;
        for (int x = tx, y = ty; x != sx || y != sy;) {
            path.push_back({x, y});
            int cell = x * N + y;
            x = px[cell];
            y = py[cell];
        }
        std::reverse(path.begin(), path.end());
        return path;
    }
};
