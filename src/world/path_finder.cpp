#include "world/path_finder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/log.h"

std::vector<int32_t> PathBank[PATH_FINDER_SLOTS];
PathFinderState PathState{};

namespace {

constexpr int GRID = WALKABILITY_SIZE;
constexpr int CELLS = WALKABILITY_BYTES;
constexpr int32_t STRAIGHT_COST = 10;
constexpr int32_t DIAGONAL_COST = 14;

// One 32-bit record per cell tells the search everything it asks of a cell it
// looks at: whether this search has seen it (the stamp), whether it is closed,
// and its node. A new search bumps the stamp instead of clearing the records.
constexpr uint32_t NODE_BITS = 19;  // nodes 1 .. CELLS need 19 bits
constexpr uint32_t NODE_MASK = (1u << NODE_BITS) - 1;
constexpr uint32_t CLOSED_BIT = 1u << NODE_BITS;
constexpr uint32_t STAMP_SHIFT = NODE_BITS + 1;
constexpr uint32_t STAMP_LIMIT = 1u << (32 - STAMP_SHIFT);
static_assert(uint32_t(CELLS) <= NODE_MASK, "every cell needs a node number");
static_assert(STAMP_LIMIT - 1 == uint32_t(PATH_SEARCHES_PER_MARK_CLEAR), "stamps 1 .. limit - 1 are used");

// Nodes, numbered from 1 in the order cells are first reached; at most one per
// cell. They sit in the order they were made, so the ones a search works on are
// close together in memory.
struct Node {
    int32_t cell;
    int32_t g;
    int32_t parent;  // node number of the parent
};
// Heap elements carry their node's F so comparisons need no look-up.
struct HeapEntry {
    int32_t f;
    int32_t node;
};

uint32_t Records[CELLS];  // indexed by RecordIndex
Node Nodes[CELLS + 1];
int32_t HeapPosition[CELLS + 1];  // per node, while it is in the heap
HeapEntry Heap[CELLS + 2];        // binary min-heap, root at element 1
int32_t HeapCount = 0;
uint32_t Stamp = 0;
int32_t NodesExpanded = 0;

int Cell(int32_t x, int32_t y) { return x * GRID + y; }

// Records are laid out in 4 x 4 tiles (64 bytes, one cache line), so the eight
// neighbours of a cell mostly share the lines of the cell itself.
int RecordIndex(int32_t x, int32_t y) { return ((x >> 2) << 11) | ((y >> 2) << 4) | ((x & 3) << 2) | (y & 3); }

// The eight steps, numbered by 3 x (dy + 1) + (dx + 1) in the order they are
// tried; 4 is the cell itself.
constexpr bool IsDiagonal(int step) { return step % 3 != 1 && step / 3 != 1; }
constexpr int8_t STEP_DX[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int8_t STEP_DY[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr uint32_t DiagonalSteps() {
    uint32_t steps = 0;
    for (int step = 0; step < 9; ++step) steps |= uint32_t(IsDiagonal(step)) << step;
    return steps;
}
constexpr uint32_t DIAGONAL_STEPS = DiagonalSteps();

// How far a step moves in the record layout, for each place of the cell inside
// its tile (4 x (x & 3) + (y & 3)): one look-up instead of rebuilding the index.
struct StepRecordOffsets {
    int32_t offset[16][9];
    constexpr StepRecordOffsets() : offset{} {
        for (int place = 0; place < 16; ++place) {
            const int x = 4 + place / 4, y = 4 + place % 4;  // any cell with that place
            const int from = ((x >> 2) << 11) | ((y >> 2) << 4) | ((x & 3) << 2) | (y & 3);
            for (int step = 0; step < 9; ++step) {
                const int nx = x + step % 3 - 1, ny = y + step / 3 - 1;
                offset[place][step] = (((nx >> 2) << 11) | ((ny >> 2) << 4) | ((nx & 3) << 2) | (ny & 3)) - from;
            }
        }
    }
};
constexpr StepRecordOffsets STEP_RECORDS;

// Moves `entry`, placed at `position`, up while its F is at most its parent's
// (new nodes, ties move up) or strictly below it (lowered nodes).
void SiftUp(int32_t position, HeapEntry entry, bool tiesMoveUp) {
    while (position > 1) {
        const int32_t parent = position / 2;
        const int32_t parentF = Heap[parent].f;
        if (tiesMoveUp ? entry.f > parentF : entry.f >= parentF) break;
        Heap[position] = Heap[parent];
        HeapPosition[Heap[position].node] = position;
        position = parent;
    }
    Heap[position] = entry;
    HeapPosition[entry.node] = position;
}

// Takes the root off and sinks the last element from the top. A child takes its
// place when its F is at most the sinking element's, the right child when its F
// is at most the one chosen so far. The element after the last holds the largest
// F, so a missing right child never wins.
int32_t PopRoot() {
    const int32_t root = Heap[1].node;
    const HeapEntry last = Heap[HeapCount];
    const int32_t count = --HeapCount;
    Heap[count + 1].f = INT32_MAX;
    int32_t position = 1;
    for (;;) {
        const int32_t left = 2 * position;
        if (left > count) break;
        const int32_t leftF = Heap[left].f, rightF = Heap[left + 1].f;
        const bool takeLeft = last.f >= leftF;
        int32_t child = takeLeft ? left : position;
        const int32_t childF = takeLeft ? leftF : last.f;
        child = childF >= rightF ? left + 1 : child;
        if (child == position) break;
        Heap[position] = Heap[child];
        HeapPosition[Heap[position].node] = position;
        position = child;
    }
    if (count > 0) {
        Heap[position] = last;
        HeapPosition[last.node] = position;
    }
    return root;
}

// For each pattern of open cells in a 3 x 3 neighbourhood (bit 3 x (dy + 1) +
// (dx + 1) set when open), the steps that may be taken: onto an open cell, and a
// diagonal only when both orthogonal cells it passes are open.
struct StepTable {
    uint16_t steps[512];
    constexpr StepTable() : steps{} {
        for (int open = 0; open < 512; ++open) {
            for (int step = 0; step < 9; ++step) {
                if (step == 4 || !(open & (1 << step))) continue;
                const int besideY = 3 * (step / 3) + 1, besideX = 3 + step % 3;
                if (IsDiagonal(step) && (!(open & (1 << besideY)) || !(open & (1 << besideX)))) continue;
                steps[open] = uint16_t(steps[open] | (1 << step));
            }
        }
    }
};
constexpr StepTable STEPS;

bool InGrid(int32_t v) { return v >= 0 && v < GRID; }

int32_t Clamp(int32_t v) { return v < 0 ? 0 : v >= GRID ? GRID - 1 : v; }

// A new stamp for a search; records of earlier searches no longer match it.
uint32_t NextStamp() {
    if (++Stamp == STAMP_LIMIT) {
        for (uint32_t& record : Records) record = 0;
        Stamp = 1;
    }
    return Stamp;
}

}  // namespace

int32_t PathNodesExpanded() { return NodesExpanded; }

int FindPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY) {
    if (!CityWalkability) {
        WriteLog("CGameWorld::[FindPath: no walkability table]");
        return PATH_NONE;
    }
    return FindPath(*CityWalkability, startX, startY, targetX, targetY);
}

// The search reads the table in place: it runs to its end on the calling thread,
// and the table is written only by the city's set-up and the walkability
// generator, both on the main thread and never while a search runs.
int FindPath(const WalkabilityTable& table, int32_t startX, int32_t startY, int32_t targetX, int32_t targetY) {
    targetX = Clamp(targetX);
    targetY = Clamp(targetY);
    NodesExpanded = 0;
    if (startX == targetX && startY == targetY) {
        // The caller builds a direct path from the length; an old path must not
        // stand in for this one.
        PathState.length = 0;
        PathState.cursor = 0;
        return PATH_ALREADY_THERE;
    }
    if (!InGrid(startX) || !InGrid(startY)) {
        WriteLog("CGameWorld::[FindPath: start cell (%d, %d) lies outside the grid]", startX, startY);
        return PATH_NONE;
    }
    const uint8_t* walkability = table.cells;
    if (WalkabilityBlocked(walkability[Cell(targetX, targetY)])) {
        PathState.stepX = startX;
        PathState.stepY = startY;
        return PATH_NONE;
    }
    const uint32_t seen = NextStamp() << STAMP_SHIFT;

    PathState.length = 0;
    PathState.cursor = 0;
    int32_t nodeCount = 1;
    Nodes[1] = Node{Cell(startX, startY), 0, 0};
    Heap[1] = HeapEntry{0, 1};
    HeapCount = 1;

    uint32_t& targetRecord = Records[RecordIndex(targetX, targetY)];
    for (;;) {
        const int32_t parentNode = PopRoot();
        ++NodesExpanded;
        const uint32_t parentCell = uint32_t(Nodes[parentNode].cell);
        const int32_t px = int32_t(parentCell / GRID), py = int32_t(parentCell % GRID);
        const int32_t parentRecord = RecordIndex(px, py);
        const int32_t* stepRecord = STEP_RECORDS.offset[((px & 3) << 2) | (py & 3)];
        Records[parentRecord] = seen | CLOSED_BIT | uint32_t(parentNode);
        const int32_t parentG = Nodes[parentNode].g;

        // The 3 x 3 neighbourhood's open cells, cells outside the grid counted as blocked.
        uint32_t open = 0;
        if (px > 0 && py > 0 && px < GRID - 1 && py < GRID - 2) {
            // Four bytes of each of the three columns, the fourth ignored (py + 2
            // still lies inside the column); bit 7 of a byte of `zero` is set when
            // that byte is 0.
            const uint8_t* column = walkability + Cell(px - 1, py - 1);
            uint32_t zeros = 0;
            for (int dx = 0; dx < 3; ++dx, column += GRID) {
                uint32_t bytes;
                std::memcpy(&bytes, column, sizeof bytes);
                const uint32_t zero = ~(((bytes & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | bytes | 0x7F7F7F7Fu);
                zeros |= (zero >> 7) << dx;  // bits 8 dy + dx
            }
            open = (zeros & 0x7u) | ((zeros >> 5) & 0x38u) | ((zeros >> 10) & 0x1C0u);
        } else {
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const int32_t x = px + dx - 1, y = py + dy - 1;
                    if (InGrid(x) && InGrid(y) && !WalkabilityBlocked(walkability[Cell(x, y)]))
                        open |= 1u << (3 * dy + dx);
                }
            }
        }
        for (uint32_t steps = STEPS.steps[open]; steps != 0; steps &= steps - 1) {
            const int step = __builtin_ctz(steps);
            const int32_t x = px + STEP_DX[step], y = py + STEP_DY[step];
            uint32_t& record = Records[parentRecord + stepRecord[step]];
            const bool known = (record & ~(CLOSED_BIT | NODE_MASK)) == seen;
            if (known && (record & CLOSED_BIT)) continue;
            const int32_t g = parentG + ((DIAGONAL_STEPS >> step) & 1 ? DIAGONAL_COST : STRAIGHT_COST);
            if (!known) {
                const int32_t h = STRAIGHT_COST * (std::abs(x - targetX) + std::abs(y - targetY));
                ++nodeCount;
                Nodes[nodeCount] = Node{Cell(x, y), g, parentNode};
                record = seen | uint32_t(nodeCount);
                SiftUp(++HeapCount, HeapEntry{g + h, nodeCount}, true);
            } else {
                const int32_t number = int32_t(record & NODE_MASK);
                Node& node = Nodes[number];
                if (g >= node.g) continue;
                const int32_t h = STRAIGHT_COST * (std::abs(x - targetX) + std::abs(y - targetY));
                node.parent = parentNode;
                node.g = g;
                SiftUp(HeapPosition[number], HeapEntry{g + h, number}, false);
            }
        }
        if ((targetRecord & ~(CLOSED_BIT | NODE_MASK)) == seen) break;
        if (HeapCount == 0) return PATH_NONE;
    }

    const int32_t targetNode = int32_t(targetRecord & NODE_MASK);
    int32_t length = 0;
    for (int32_t node = targetNode; node != 1; node = Nodes[node].parent) ++length;
    std::vector<int32_t>& bank = PathBank[PATH_SLOT];
    bank.assign(size_t(length) * 2, 0);
    int32_t n = length;
    for (int32_t node = targetNode; node != 1; node = Nodes[node].parent, --n) {
        bank[size_t(n - 1) * 2] = Nodes[node].cell / GRID;
        bank[size_t(n - 1) * 2 + 1] = Nodes[node].cell % GRID;
    }
    PathState.length = length;
    AdvancePathCursor(startX, startY);
    return PATH_FOUND;
}

void AdvancePathCursor(int32_t currentX, int32_t currentY) {
    if (PathState.status != 1) {
        PathState.stepX = currentX;
        PathState.stepY = currentY;
        return;
    }
    bool onStep = std::abs(currentX - PathState.stepX) < 1 && std::abs(currentY - PathState.stepY) < 1;
    if (PathState.cursor < PathState.length && (PathState.cursor == 0 || onStep)) {
        ++PathState.cursor;
        PathState.stepX = GetPathCellX(PathState.cursor);
        PathState.stepY = GetPathCellY(PathState.cursor);
    }
    if (PathState.cursor == PathState.length && currentX == PathState.stepX && currentY == PathState.stepY) {
        PathState.status = 0;
    }
}

int32_t GetPathCellX(int32_t n) {
    if (n < 1 || n > PathState.length || size_t(n) * 2 > PathBank[PATH_SLOT].size()) return 0;
    return PathBank[PATH_SLOT][size_t(n) * 2 - 2];
}

int32_t GetPathCellY(int32_t n) {
    if (n < 1 || n > PathState.length || size_t(n) * 2 > PathBank[PATH_SLOT].size()) return 0;
    return PathBank[PATH_SLOT][size_t(n) * 2 - 1];
}

void AllocatePathBanks() {
    for (std::vector<int32_t>& bank : PathBank) bank.assign(1, 0);
}

void FreePathBanks() {
    for (std::vector<int32_t>& bank : PathBank) {
        bank.clear();
        bank.shrink_to_fit();
    }
}
