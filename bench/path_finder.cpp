// FindPath on 512 x 512 grids beside the same search written out literally (plain
// arrays, a linear scan of the heap for re-parented cells), which must expand the
// same cells, beside the literal search's heap operations alone (the floor under
// both), and beside a plain octile A* with a binary heap (std::priority_queue,
// lazy deletion), which differs by design (the game's uses a Manhattan heuristic and
// stops when the target enters the open list). Grids: open, random obstacles at
// densities 0.1 to 0.6, a zigzag maze, a maze of one-cell corridors, an enclosed
// target (the one query without a path), and a city of building blocks between
// streets. Each grid has two query sets: the corner query (from (0, 0) to the
// reachable cell nearest the far corner) and 64 mixed queries. The path finder
// is also timed beside the replay of the literal search's heap operations in the
// same run (BM_FindPathBesideFloor), which gives its ratio to that floor.
//
// On a shared machine the load drifts between one benchmark and the next; for
// side-by-side figures pin one core and interleave the repetitions:
//   taskset -c N bench_path_finder --benchmark_filter=Queries --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <queue>
#include <vector>

#include "city/walkability.h"
#include "support/literal_path_search.h"
#include "world/path_finder.h"

namespace {

constexpr int N = WALKABILITY_SIZE;

enum GridKind {
    OPEN,
    RANDOM_30,
    MAZE,
    ENCLOSED,
    CITY_STREETS,
    RANDOM_10,
    RANDOM_20,
    RANDOM_40,
    RANDOM_50,
    RANDOM_60,
    CORRIDORS
};

int Density(int kind) {
    switch (kind) {
        case RANDOM_10:
            return 10;
        case RANDOM_20:
            return 20;
        case RANDOM_30:
            return 30;
        case RANDOM_40:
            return 40;
        case RANDOM_50:
            return 50;
        case RANDOM_60:
            return 60;
    }
    return 0;
}

WalkabilityTable& Grid(int kind) {
    static WalkabilityTable table;
    std::memset(table.cells, WALKABLE, sizeof table.cells);
    auto at = [&](int x, int y) -> uint8_t& { return table.cells[x * N + y]; };
    if (Density(kind) > 0) {
        std::srand(5);
        for (uint8_t& c : table.cells) c = std::rand() % 100 < Density(kind) ? BLOCKED : WALKABLE;
    } else if (kind == CITY_STREETS) {
        // Blocks of 24 x 24 cells (a tile is 16 world units, a cell 8) with streets
        // 8 cells wide between them; inside a block, buildings with yards and alleys.
        std::srand(9);
        for (int bx = 0; bx < N; bx += 32) {
            for (int by = 0; by < N; by += 32) {
                for (int x = bx + 8; x < bx + 32 && x < N; ++x)
                    for (int y = by + 8; y < by + 32 && y < N; ++y) at(x, y) = BLOCKED;
                for (int k = 0; k < 3; ++k) {
                    int yard = bx + 8 + std::rand() % 16, alley = by + 8 + std::rand() % 16;
                    for (int y = by + 8; y < by + 32 && y < N; ++y) at(yard, y) = WALKABLE;
                    for (int x = bx + 8; x < bx + 32 && x < N; ++x) at(x, alley) = WALKABLE;
                }
            }
        }
    } else if (kind == MAZE) {
        // Walls every fourth row with one gap, alternating ends: a long zigzag.
        for (int x = 2; x < N - 1; x += 4) {
            for (int y = 0; y < N; ++y) at(x, y) = BLOCKED;
            at(x, (x / 4) % 2 ? 1 : N - 2) = WALKABLE;
        }
    } else if (kind == CORRIDORS) {
        // A maze of one-cell corridors: rooms at odd coordinates, walls between,
        // carved by a depth-first walk from a fixed seed, so every room is joined
        // to every other by exactly one way.
        std::memset(table.cells, BLOCKED, sizeof table.cells);
        constexpr int kRooms = (N - 1) / 2;
        std::vector<uint8_t> seen(kRooms * kRooms, 0);
        std::vector<int> stack = {0};
        seen[0] = 1;
        at(1, 1) = WALKABLE;
        std::srand(13);
        while (!stack.empty()) {
            const int room = stack.back(), rx = room / kRooms, ry = room % kRooms;
            int options[4], count = 0;
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (int k = 0; k < 4; ++k) {
                const int nx = rx + steps[k][0], ny = ry + steps[k][1];
                if (nx >= 0 && ny >= 0 && nx < kRooms && ny < kRooms && !seen[nx * kRooms + ny]) options[count++] = k;
            }
            if (count == 0) {
                stack.pop_back();
                continue;
            }
            const int k = options[std::rand() % count];
            const int nx = rx + steps[k][0], ny = ry + steps[k][1];
            seen[nx * kRooms + ny] = 1;
            at(2 * rx + 1 + steps[k][0], 2 * ry + 1 + steps[k][1]) = WALKABLE;
            at(2 * nx + 1, 2 * ny + 1) = WALKABLE;
            stack.push_back(nx * kRooms + ny);
        }
    } else if (kind == ENCLOSED) {
        for (int k = 400; k <= 410; ++k) at(400, k) = at(410, k) = at(k, 400) = at(k, 410) = BLOCKED;
    }
    if (kind != CORRIDORS) {
        at(0, 0) = WALKABLE;
        at(N - 1, N - 1) = WALKABLE;
        at(405, 405) = WALKABLE;
    }
    return table;
}

// Where the corner query starts: (0, 0), or the maze's first room.
void Start(int kind, int* sx, int* sy) { *sx = *sy = kind == CORRIDORS ? 1 : 0; }

// Where the corner query ends: inside the enclosure on that grid (no path);
// elsewhere the cell nearest the far corner that the start reaches through
// side-by-side steps, which every search here may take, so a path exists.
void Target(int kind, const WalkabilityTable& table, int* tx, int* ty) {
    if (kind == ENCLOSED) {
        *tx = *ty = 405;
        return;
    }
    int sx, sy;
    Start(kind, &sx, &sy);
    std::vector<uint8_t> reached(N * N, 0);
    std::vector<int> frontier = {sx * N + sy};
    reached[sx * N + sy] = 1;
    int best = sx * N + sy;
    while (!frontier.empty()) {
        const int cell = frontier.back();
        frontier.pop_back();
        const int x = cell / N, y = cell % N;
        if (x + y > best / N + best % N || (x + y == best / N + best % N && cell > best)) best = cell;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nx = x + step[0], ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= N || ny >= N || reached[nx * N + ny]) continue;
            if (WalkabilityBlocked(table.cells[nx * N + ny])) continue;
            reached[nx * N + ny] = 1;
            frontier.push_back(nx * N + ny);
        }
    }
    *tx = best / N;
    *ty = best % N;
}

void BM_FindPath(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    int sx, sy, tx, ty;
    Start(kind, &sx, &sy);
    Target(kind, table, &tx, &ty);
    int result = 0;
    for (auto _ : state) benchmark::DoNotOptimize(result = FindPath(table, sx, sy, tx, ty));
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
    int sx, sy, tx, ty;
    Start(kind, &sx, &sy);
    Target(kind, table, &tx, &ty);
    int expanded = 0, cost = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cost = PlainOctileAStar(table, sx, sy, tx, ty, &expanded));
    state.counters["expanded"] = expanded;
    state.counters["found"] = cost >= 0;
}

// The query sets of a grid: the corner query alone, or 64 fixed queries between
// walkable cells, near and far.
enum QuerySet { CORNER_QUERY, MIXED_QUERIES };
struct Query {
    int sx, sy, tx, ty;
};
std::vector<Query> Queries(int kind, const WalkabilityTable& table, int64_t set) {
    std::vector<Query> queries;
    if (set == CORNER_QUERY) {
        Query q{};
        Start(kind, &q.sx, &q.sy);
        Target(kind, table, &q.tx, &q.ty);
        queries.push_back(q);
        return queries;
    }
    std::srand(21);
    while (queries.size() < 64) {
        Query q{std::rand() % N, std::rand() % N, 0, 0};
        int reach = queries.size() % 4 == 0 ? N : 64;
        q.tx = std::min(N - 1, std::max(0, q.sx + std::rand() % (2 * reach) - reach));
        q.ty = std::min(N - 1, std::max(0, q.sy + std::rand() % (2 * reach) - reach));
        if (WalkabilityBlocked(table.cells[q.sx * N + q.sy]) || WalkabilityBlocked(table.cells[q.tx * N + q.ty]))
            continue;
        if (q.sx == q.tx && q.sy == q.ty) continue;
        queries.push_back(q);
    }
    return queries;
}

// A grid's query set per iteration; "expanded" sums their expanded cells, which
// both searches must agree on ("same" is 1 when every query matched), and
// "found" counts the queries that have a path.
void BM_FindPathQueries(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    std::vector<Query> queries = Queries(kind, table, state.range(1));
    static LiteralPathSearch check;
    bool same = true;
    int found = 0;
    for (const Query& q : queries) {
        int expected = check.Run(table, q.sx, q.sy, q.tx, q.ty);
        const int result = FindPath(table, q.sx, q.sy, q.tx, q.ty);
        same = same && result == expected && PathNodesExpanded() == check.expanded;
        found += result == PATH_FOUND;
    }
    long expanded = 0;
    for (auto _ : state) {
        expanded = 0;
        for (const Query& q : queries) {
            benchmark::DoNotOptimize(FindPath(table, q.sx, q.sy, q.tx, q.ty));
            expanded += PathNodesExpanded();
        }
    }
    state.counters["expanded"] = double(expanded);
    state.counters["same"] = same;
    state.counters["found"] = found;
}

void BM_LiteralSearchQueries(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    std::vector<Query> queries = Queries(kind, table, state.range(1));
    static LiteralPathSearch literal;
    long expanded = 0;
    for (auto _ : state) {
        expanded = 0;
        for (const Query& q : queries) {
            benchmark::DoNotOptimize(literal.Run(table, q.sx, q.sy, q.tx, q.ty));
            expanded += literal.expanded;
        }
    }
    state.counters["expanded"] = double(expanded);
}

// The literal search's heap operations for the same 64 queries, replayed on a
// bare binary heap (F and item per element, each item's position kept for the
// lowering): no grid, no cells. Any search that expands the same cells in the
// same order makes these operations, since which of several equal-F cells comes
// off next depends on the heap's exact layout, so this is the floor under both.
struct ReplayHeap {
    struct Entry {
        int32_t f, item;
    };
    std::vector<Entry> heap = std::vector<Entry>(WALKABILITY_BYTES + 3);
    std::vector<int32_t> position = std::vector<int32_t>(WALKABILITY_BYTES + 2);
    int32_t count = 0;

    void Up(int32_t at, Entry e, bool tiesMoveUp) {
        while (at > 1) {
            const int32_t parent = at / 2;
            if (tiesMoveUp ? e.f > heap[parent].f : e.f >= heap[parent].f) break;
            heap[at] = heap[parent];
            position[heap[at].item] = at;
            at = parent;
        }
        heap[at] = e;
        position[e.item] = at;
    }
    int32_t Pop() {
        const int32_t root = heap[1].item;
        const Entry last = heap[count--];
        heap[count + 1].f = INT32_MAX;
        int32_t at = 1;
        for (;;) {
            const int32_t left = 2 * at;
            if (left > count) break;
            const int32_t leftF = heap[left].f, rightF = heap[left + 1].f;
            const bool takeLeft = last.f >= leftF;
            int32_t child = takeLeft ? left : at;
            const int32_t childF = takeLeft ? leftF : last.f;
            child = childF >= rightF ? left + 1 : child;
            if (child == at) break;
            heap[at] = heap[child];
            position[heap[at].item] = at;
            at = child;
        }
        if (count > 0) {
            heap[at] = last;
            position[last.item] = at;
        }
        return root;
    }
    int64_t Replay(const std::vector<LiteralPathSearch::HeapStep>& steps) {
        int64_t sum = 0;
        count = 0;
        Up(++count, Entry{0, 1}, true);
        for (const LiteralPathSearch::HeapStep& step : steps) {
            if (step.kind == LiteralPathSearch::POP)
                sum += Pop();
            else if (step.kind == LiteralPathSearch::PUSH)
                Up(++count, Entry{step.f, step.item}, true);
            else
                Up(position[step.item], Entry{step.f, step.item}, false);
        }
        return sum;
    }
};

// The literal search's heap operations for each query of the set.
std::vector<std::vector<LiteralPathSearch::HeapStep>> HeapTraces(const WalkabilityTable& table,
                                                                 const std::vector<Query>& queries) {
    static LiteralPathSearch literal;
    std::vector<std::vector<LiteralPathSearch::HeapStep>> traces(queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        literal.trace = &traces[i];
        literal.Run(table, queries[i].sx, queries[i].sy, queries[i].tx, queries[i].ty);
        literal.trace = nullptr;
    }
    return traces;
}

void BM_HeapOnlyQueries(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    const auto traces = HeapTraces(table, Queries(kind, table, state.range(1)));
    long steps = 0, lowers = 0;
    for (const auto& trace : traces) {
        steps += long(trace.size());
        for (const LiteralPathSearch::HeapStep& step : trace) lowers += step.kind == LiteralPathSearch::LOWER;
    }
    static ReplayHeap heap;
    for (auto _ : state)
        for (const auto& trace : traces) benchmark::DoNotOptimize(heap.Replay(trace));
    state.counters["heap_steps"] = double(steps);
    state.counters["lowered"] = double(lowers);
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// The path finder and the heap replay of the same queries, one after the other
// in every iteration, so both see the same load: the time is the path finder's
// (CPU time of this thread), "floor_ms" the replay's, "ratio" the one over the other.
void BM_FindPathBesideFloor(benchmark::State& state) {
    const int kind = int(state.range(0));
    const WalkabilityTable& table = Grid(kind);
    const std::vector<Query> queries = Queries(kind, table, state.range(1));
    const auto traces = HeapTraces(table, queries);
    static ReplayHeap heap;
    double finderMs = 0.0, floorMs = 0.0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        for (const Query& q : queries) benchmark::DoNotOptimize(FindPath(table, q.sx, q.sy, q.tx, q.ty));
        const double middle = ThreadCpuMs();
        for (const auto& trace : traces) benchmark::DoNotOptimize(heap.Replay(trace));
        const double end = ThreadCpuMs();
        finderMs += middle - start;
        floorMs += end - middle;
        state.SetIterationTime((middle - start) / 1000.0);
    }
    const double runs = double(state.iterations());
    state.counters["floor_ms"] = floorMs / runs;
    state.counters["ratio"] = floorMs > 0.0 ? finderMs / floorMs : 0.0;
}

// A one-step query: what every call costs before any searching.
void BM_FindPathOneStep(benchmark::State& state) {
    const WalkabilityTable& table = Grid(OPEN);
    for (auto _ : state) benchmark::DoNotOptimize(FindPath(table, 100, 100, 101, 101));
}
BENCHMARK(BM_FindPathOneStep);

#define GRIDS               \
    ArgName("grid")         \
        ->Arg(OPEN)         \
        ->Arg(RANDOM_30)    \
        ->Arg(MAZE)         \
        ->Arg(CORRIDORS)    \
        ->Arg(ENCLOSED)     \
        ->Arg(CITY_STREETS) \
        ->Unit(benchmark::kMillisecond)
// Every grid with its corner query, and the mixed queries on each but the
// enclosure (whose mixed queries are those of the open grid).
#define QUERY_GRIDS                                                                                                   \
    ArgNames({"grid", "set"})                                                                                         \
        ->ArgsProduct(                                                                                                \
            {{OPEN, CITY_STREETS, RANDOM_10, RANDOM_20, RANDOM_30, RANDOM_40, RANDOM_50, RANDOM_60, MAZE, CORRIDORS}, \
             {CORNER_QUERY, MIXED_QUERIES}})                                                                          \
        ->Args({ENCLOSED, CORNER_QUERY})                                                                              \
        ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindPath)->GRIDS;
BENCHMARK(BM_PlainOctileAStar)->GRIDS;
BENCHMARK(BM_FindPathQueries)->QUERY_GRIDS;
BENCHMARK(BM_LiteralSearchQueries)->QUERY_GRIDS;
BENCHMARK(BM_HeapOnlyQueries)->QUERY_GRIDS;
BENCHMARK(BM_FindPathBesideFloor)->QUERY_GRIDS->UseManualTime();

}  // namespace
