#include "world/path_finder.h"

#include <cstdlib>
#include <cstring>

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

// Working storage, reused by every search.
uint8_t Walkability[CELLS];
int32_t ListMarker[CELLS];
int32_t ParentX[CELLS];
int32_t ParentY[CELLS];
int32_t GCost[CELLS];
int32_t CellItem[CELLS];  // the open-list item of a cell while it is open
// Open-list items, numbered from 1; at most one per cell.
int32_t ItemX[CELLS + 1];
int32_t ItemY[CELLS + 1];
int32_t ItemF[CELLS + 1];
int32_t ItemH[CELLS + 1];
int32_t ItemHeapPosition[CELLS + 1];
// Binary min-heap of item numbers, root at element 1.
int32_t Heap[CELLS + 1];
int32_t HeapCount = 0;
int32_t MarkerBase = MARKER_BASE_START;
int32_t NodesExpanded = 0;

int Cell(int32_t x, int32_t y) { return x * GRID + y; }

bool Blocked(int32_t x, int32_t y) { return WalkabilityBlocked(Walkability[Cell(x, y)]); }

void HeapSwap(int32_t a, int32_t b) {
    int32_t item = Heap[a];
    Heap[a] = Heap[b];
    Heap[b] = item;
    ItemHeapPosition[Heap[a]] = a;
    ItemHeapPosition[Heap[b]] = b;
}

// Moves the element at `position` up while its F is at most its parent's (new
// items, ties move up) or strictly below it (lowered items).
void SiftUp(int32_t position, bool tiesMoveUp) {
    while (position > 1) {
        int32_t parent = position / 2;
        int32_t f = ItemF[Heap[position]], parentF = ItemF[Heap[parent]];
        if (tiesMoveUp ? f > parentF : f >= parentF) break;
        HeapSwap(position, parent);
        position = parent;
    }
}

int32_t PopRoot() {
    int32_t root = Heap[1];
    Heap[1] = Heap[HeapCount];
    ItemHeapPosition[Heap[1]] = 1;
    --HeapCount;
    int32_t v = 1;
    for (;;) {
        int32_t u = v;
        if (2 * u + 1 <= HeapCount) {
            if (ItemF[Heap[u]] >= ItemF[Heap[2 * u]]) v = 2 * u;
            if (ItemF[Heap[v]] >= ItemF[Heap[2 * u + 1]]) v = 2 * u + 1;
        } else if (2 * u <= HeapCount) {
            if (ItemF[Heap[u]] >= ItemF[Heap[2 * u]]) v = 2 * u;
        }
        if (u == v) break;
        HeapSwap(u, v);
    }
    return root;
}

// A diagonal step passes two orthogonal cells; either one blocked forbids it.
bool CornerCut(int32_t px, int32_t py, int32_t x, int32_t y) {
    if (x == px || y == py) return false;
    return Blocked(x, py) || Blocked(px, y);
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
    std::memcpy(Walkability, table.cells, sizeof Walkability);
    if (Blocked(targetX, targetY)) {
        PathState.stepX = startX;
        PathState.stepY = startY;
        return PATH_NONE;
    }
    if (MarkerBase > MARKER_BASE_LIMIT) {
        std::memset(ListMarker, 0, sizeof ListMarker);
        MarkerBase = MARKER_BASE_START;
    }
    MarkerBase += 2;
    const int32_t closed = MarkerBase;
    const int32_t open = MarkerBase - 1;

    PathState.length = 0;
    PathState.cursor = 0;
    GCost[Cell(startX, startY)] = 0;
    int32_t itemCount = 1;
    ItemX[1] = startX;
    ItemY[1] = startY;
    ItemF[1] = 0;
    ItemH[1] = 0;
    Heap[1] = 1;
    ItemHeapPosition[1] = 1;
    HeapCount = 1;

    const int targetCell = Cell(targetX, targetY);
    for (;;) {
        int32_t item = PopRoot();
        ++NodesExpanded;
        int32_t px = ItemX[item], py = ItemY[item];
        ListMarker[Cell(px, py)] = closed;
        const int32_t parentG = GCost[Cell(px, py)];

        for (int32_t y = py - 1; y <= py + 1; ++y) {
            for (int32_t x = px - 1; x <= px + 1; ++x) {
                if (!InGrid(x) || !InGrid(y)) continue;
                int cell = Cell(x, y);
                if (ListMarker[cell] == closed || Blocked(x, y) || CornerCut(px, py, x, y)) continue;
                int32_t step = (x != px && y != py) ? DIAGONAL_COST : STRAIGHT_COST;
                int32_t g = parentG + step;
                if (ListMarker[cell] != open) {
                    ++itemCount;
                    ItemX[itemCount] = x;
                    ItemY[itemCount] = y;
                    ItemH[itemCount] = STRAIGHT_COST * (std::abs(x - targetX) + std::abs(y - targetY));
                    ItemF[itemCount] = g + ItemH[itemCount];
                    GCost[cell] = g;
                    ParentX[cell] = px;
                    ParentY[cell] = py;
                    ListMarker[cell] = open;
                    CellItem[cell] = itemCount;
                    Heap[++HeapCount] = itemCount;
                    ItemHeapPosition[itemCount] = HeapCount;
                    SiftUp(HeapCount, true);
                } else if (g < GCost[cell]) {
                    ParentX[cell] = px;
                    ParentY[cell] = py;
                    GCost[cell] = g;
                    int32_t openItem = CellItem[cell];
                    ItemF[openItem] = ItemH[openItem] + g;
                    SiftUp(ItemHeapPosition[openItem], false);
                }
            }
        }
        if (ListMarker[targetCell] == open) break;
        if (HeapCount == 0) return PATH_NONE;
    }

    int32_t length = 0;
    for (int32_t x = targetX, y = targetY; x != startX || y != startY;) {
        int cell = Cell(x, y);
        x = ParentX[cell];
        y = ParentY[cell];
        ++length;
    }
    std::vector<int32_t>& bank = PathBank[PATH_SLOT];
    bank.assign(size_t(length) * 2, 0);
    int32_t n = length;
    for (int32_t x = targetX, y = targetY; x != startX || y != startY; --n) {
        bank[size_t(n - 1) * 2] = x;
        bank[size_t(n - 1) * 2 + 1] = y;
        int cell = Cell(x, y);
        x = ParentX[cell];
        y = ParentY[cell];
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
