#include "world/path_finder.h"

#include <cstdlib>

#include "base/log.h"

std::vector<int32_t> PathBank[PATH_FINDER_SLOTS];
PathFinderState PathState{};

namespace {

constexpr int GRID = WALKABILITY_SIZE;
constexpr int CELLS = WALKABILITY_BYTES;
constexpr int32_t MARKER_BASE_START = 10;
constexpr int32_t MARKER_BASE_LIMIT = 1000000;
constexpr int32_t STRAIGHT_COST = 10;
constexpr int32_t DIAGONAL_COST = 14;

// Working storage, reused by every search. What one cell needs sits together.
struct CellState {
    int32_t g;
    int32_t parent;  // cell index of the parent
    int32_t item;    // the open-list item of the cell while it is open
};
// Open-list items, numbered from 1; at most one per cell.
struct OpenItem {
    int32_t cell;
    int32_t f;
    int32_t h;
    int32_t heapPosition;
};
// Heap elements carry their item's F so comparisons need no look-up.
struct HeapEntry {
    int32_t f;
    int32_t item;
};

int32_t Marker[CELLS];  // open or closed in the search whose markers match
CellState Cells[CELLS];
OpenItem Items[CELLS + 1];
HeapEntry Heap[CELLS + 1];  // binary min-heap, root at element 1
int32_t HeapCount = 0;
int32_t MarkerBase = MARKER_BASE_START;
int32_t NodesExpanded = 0;

int Cell(int32_t x, int32_t y) { return x * GRID + y; }

void HeapSwap(int32_t a, int32_t b) {
    HeapEntry entry = Heap[a];
    Heap[a] = Heap[b];
    Heap[b] = entry;
    Items[Heap[a].item].heapPosition = a;
    Items[Heap[b].item].heapPosition = b;
}

// Moves the element at `position` up while its F is at most its parent's (new
// items, ties move up) or strictly below it (lowered items).
void SiftUp(int32_t position, bool tiesMoveUp) {
    while (position > 1) {
        int32_t parent = position / 2;
        int32_t f = Heap[position].f, parentF = Heap[parent].f;
        if (tiesMoveUp ? f > parentF : f >= parentF) break;
        HeapSwap(position, parent);
        position = parent;
    }
}

int32_t PopRoot() {
    int32_t root = Heap[1].item;
    Heap[1] = Heap[HeapCount];
    Items[Heap[1].item].heapPosition = 1;
    --HeapCount;
    int32_t v = 1;
    for (;;) {
        int32_t u = v;
        if (2 * u + 1 <= HeapCount) {
            if (Heap[u].f >= Heap[2 * u].f) v = 2 * u;
            if (Heap[v].f >= Heap[2 * u + 1].f) v = 2 * u + 1;
        } else if (2 * u <= HeapCount) {
            if (Heap[u].f >= Heap[2 * u].f) v = 2 * u;
        }
        if (u == v) break;
        HeapSwap(u, v);
    }
    return root;
}

bool InGrid(int32_t v) { return v >= 0 && v < GRID; }

int32_t Clamp(int32_t v) { return v < 0 ? 0 : v >= GRID ? GRID - 1 : v; }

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
    if (MarkerBase > MARKER_BASE_LIMIT) {
        for (int32_t& marker : Marker) marker = 0;
        MarkerBase = MARKER_BASE_START;
    }
    MarkerBase += 2;
    const int32_t closed = MarkerBase;
    const int32_t open = MarkerBase - 1;

    PathState.length = 0;
    PathState.cursor = 0;
    const int startCell = Cell(startX, startY);
    Cells[startCell].g = 0;
    int32_t itemCount = 1;
    Items[1] = OpenItem{startCell, 0, 0, 1};
    Heap[1] = HeapEntry{0, 1};
    HeapCount = 1;

    const int targetCell = Cell(targetX, targetY);
    for (;;) {
        const int32_t parentCell = Items[PopRoot()].cell;
        ++NodesExpanded;
        const int32_t px = parentCell / GRID, py = parentCell % GRID;
        Marker[parentCell] = closed;
        const int32_t parentG = Cells[parentCell].g;

        // The 3 x 3 neighbourhood's blocking, cells outside the grid counted as blocked.
        bool blocked[3][3];  // [y - py + 1][x - px + 1]
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                int32_t x = px + dx - 1, y = py + dy - 1;
                blocked[dy][dx] = !InGrid(x) || !InGrid(y) || WalkabilityBlocked(walkability[Cell(x, y)]);
            }
        }
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                if (blocked[dy][dx]) continue;
                const bool diagonal = dx != 1 && dy != 1;
                // A diagonal step passes two orthogonal cells; either one blocked forbids it.
                if (diagonal && (blocked[1][dx] || blocked[dy][1])) continue;
                const int32_t x = px + dx - 1, y = py + dy - 1;
                const int cell = Cell(x, y);
                if (Marker[cell] == closed) continue;
                CellState& state = Cells[cell];
                const int32_t g = parentG + (diagonal ? DIAGONAL_COST : STRAIGHT_COST);
                if (Marker[cell] != open) {
                    ++itemCount;
                    const int32_t h = STRAIGHT_COST * (std::abs(x - targetX) + std::abs(y - targetY));
                    Items[itemCount] = OpenItem{cell, g + h, h, ++HeapCount};
                    Heap[HeapCount] = HeapEntry{g + h, itemCount};
                    state.g = g;
                    state.parent = parentCell;
                    Marker[cell] = open;
                    state.item = itemCount;
                    SiftUp(HeapCount, true);
                } else if (g < state.g) {
                    state.parent = parentCell;
                    state.g = g;
                    OpenItem& item = Items[state.item];
                    item.f = item.h + g;
                    Heap[item.heapPosition].f = item.f;
                    SiftUp(item.heapPosition, false);
                }
            }
        }
        if (Marker[targetCell] == open) break;
        if (HeapCount == 0) return PATH_NONE;
    }

    int32_t length = 0;
    for (int cell = targetCell; cell != startCell; cell = Cells[cell].parent) ++length;
    std::vector<int32_t>& bank = PathBank[PATH_SLOT];
    bank.assign(size_t(length) * 2, 0);
    int32_t n = length;
    for (int cell = targetCell; cell != startCell; cell = Cells[cell].parent, --n) {
        bank[size_t(n - 1) * 2] = cell / GRID;
        bank[size_t(n - 1) * 2 + 1] = cell % GRID;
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
