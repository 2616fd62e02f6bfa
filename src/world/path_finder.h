// The grid A* search behind every walking path: from a start cell to a target
// cell of the 512 x 512 walkability table, eight neighbours, costs 10 straight and
// 14 diagonal, a Manhattan heuristic, no corner cutting. The cells found are left
// in path bank 1 for the caller to read right after the call.
#pragma once

#include <cstdint>
#include <vector>

#include "city/walkability.h"

constexpr int PATH_FOUND = 1;
constexpr int PATH_NONE = 2;
constexpr int PATH_ALREADY_THERE = 100;

constexpr int PATH_FINDER_SLOTS = 4;
constexpr int PATH_SLOT = 1;  // the only slot the game uses

// Cell pairs (x, y) of each slot's last path, from the first cell after the start
// through the target.
extern std::vector<int32_t> PathBank[PATH_FINDER_SLOTS];

// State of slot 1: cells in the bank, the cursor (0 = not started), the current
// step and the status (0 = not started, 1 = found).
struct PathFinderState {
    int32_t length;
    int32_t cursor;
    int32_t stepX;
    int32_t stepY;
    int32_t status;
};
extern PathFinderState PathState;

// Searches `table`. A target outside the grid is clamped to it; a start outside
// the grid is refused. Start equal to target returns PATH_ALREADY_THERE and
// leaves an empty path (length 0).
int FindPath(const WalkabilityTable& table, int32_t startX, int32_t startY, int32_t targetX, int32_t targetY);
// The same on the city's table (PATH_NONE while there is none).
int FindPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY);

// The finder tells its searches apart by a mark it keeps per cell and clears all
// marks once in this many searches.
constexpr int32_t PATH_SEARCHES_PER_MARK_CLEAR = 4095;

// Cells expanded (taken off the open list) by the last search.
int32_t PathNodesExpanded();

void AdvancePathCursor(int32_t currentX, int32_t currentY);
// Cell n (1-based) of the slot-1 path; 0 when n is not a cell of it.
int32_t GetPathCellX(int32_t n);
int32_t GetPathCellY(int32_t n);

void AllocatePathBanks();
void FreePathBanks();
