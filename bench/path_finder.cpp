// FindPath on 512 x 512 grids beside a plain octile A* with a binary heap
// (std::priority_queue, lazy deletion), each reporting its time and the cells it
// expanded. The two searches differ by design (the game's uses a Manhattan
// heuristic and stops when the target enters the open list), so their node
// counts show how much work each needs for the same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <vector>

#include "city/walkability.h"
#include "world/path_finder.h"

namespace {

constexpr int N = WALKABILITY_SIZE;

enum GridKind { OPEN, RANDOM_30, MAZE, ENCLOSED };

WalkabilityTable& Grid(int kind) {
    static WalkabilityTable table;
    std::memset(table.cells, WALKABLE, sizeof table.cells);
    auto at = [&](int x, int y) -> uint8_t& { return table.cells[x * N + y]; };
    if (kind == RANDOM_30) {
        std::srand(5);
        for (uint8_t& c : table.cells) c = std::rand() % 100 < 30 ? BLOCKED : WALKABLE;
    } else if (kind == MAZE) {
        // Walls every fourth row with one gap, alternating ends: a long zigzag.
        for (int x = 2; x < N - 1; x += 4) {
            for (int y = 0; y < N; ++y) at(x, y) = BLOCKED;
            at(x, (x / 4) % 2 ? 1 : N - 2) = WALKABLE;
        }
    } else if (kind == ENCLOSED) {
        for (int k = 400; k <= 410; ++k) at(400, k) = at(410, k) = at(k, 400) = at(k, 410) = BLOCKED;
    }
    at(0, 0) = WALKABLE;
    at(N - 1, N - 1) = WALKABLE;
    at(405, 405) = WALKABLE;
    return table;
}

void Target(int kind, int* tx, int* ty) {
    *tx = kind == ENCLOSED ? 405 : N - 1;
    *ty = kind == ENCLOSED ? 405 : N - 1;
}

void BM_FindPath(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    int tx, ty;
    Target(kind, &tx, &ty);
    int result = 0;
    for (auto _ : state) benchmark::DoNotOptimize(result = FindPath(table, 0, 0, tx, ty));
    state.counters["expanded"] = PathNodesExpanded();
    state.counters["found"] = result == PATH_FOUND;
    state.counters["length"] = result == PATH_FOUND ? PathState.length : 0;
}

// Octile A*: costs 10 and 14, octile heuristic, no corner cutting, stops when
// the target is taken off the heap.
int PlainOctileAStar(const WalkabilityTable& table, int sx, int sy, int tx, int ty, int* expanded) {
    static std::vector<int32_t> g(N * N);
    static std::vector<uint8_t> closed(N * N);
    std::fill(g.begin(), g.end(), INT32_MAX);
    std::fill(closed.begin(), closed.end(), 0);
    auto open = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < N && y < N && !WalkabilityBlocked(table.cells[x * N + y]);
    };
    auto h = [&](int x, int y) {
        int dx = std::abs(x - tx), dy = std::abs(y - ty);
        return 10 * (dx + dy) - 6 * std::min(dx, dy);
    };
    using Entry = std::pair<int32_t, int32_t>;  // f, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    g[sx * N + sy] = 0;
    heap.push({h(sx, sy), sx * N + sy});
    *expanded = 0;
    while (!heap.empty()) {
        int cell = heap.top().second;
        heap.pop();
        if (closed[cell]) continue;
        closed[cell] = 1;
        ++*expanded;
        int x = cell / N, y = cell % N;
        if (x == tx && y == ty) return g[cell];
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                int nx = x + dx, ny = y + dy;
                if ((!dx && !dy) || !open(nx, ny)) continue;
                if (dx && dy && (!open(nx, y) || !open(x, ny))) continue;
                int32_t ng = g[cell] + (dx && dy ? 14 : 10);
                if (ng < g[nx * N + ny]) {
                    g[nx * N + ny] = ng;
                    heap.push({ng + h(nx, ny), nx * N + ny});
                }
            }
        }
    }
    return -1;
}

void BM_PlainOctileAStar(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    int tx, ty;
    Target(kind, &tx, &ty);
    int expanded = 0, cost = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cost = PlainOctileAStar(table, 0, 0, tx, ty, &expanded));
    state.counters["expanded"] = expanded;
    state.counters["found"] = cost >= 0;
}

#define GRIDS ArgName("grid")->Arg(OPEN)->Arg(RANDOM_30)->Arg(MAZE)->Arg(ENCLOSED)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindPath)->GRIDS;
BENCHMARK(BM_PlainOctileAStar)->GRIDS;

}  // namespace
