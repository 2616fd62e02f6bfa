// Where ground units may go: one byte per terrain grid point 0 .. 511 on each
// axis, byte (i, j) at i * 512 + j. 0 is walkable; any value of 1 or more blocks
// the point, for the generator and the path search alike.
#pragma once

#include <cstdint>

constexpr int WALKABILITY_SIZE = 512;
constexpr int WALKABILITY_BYTES = WALKABILITY_SIZE * WALKABILITY_SIZE;
constexpr uint8_t WALKABLE = 0;
constexpr uint8_t BLOCKED = 1;
constexpr float WALKABLE_MIN_HEIGHT = 60.0f;  // lower ground is blocked

struct WalkabilityTable {
    uint8_t cells[WALKABILITY_BYTES];
};

inline bool WalkabilityBlocked(uint8_t value) { return value != WALKABLE; }

// The city's table, which every generator run and path search uses; the city
// object points it at its own table. Null until then.
extern WalkabilityTable* CityWalkability;

// Rewrites every byte of the city's table from the ground height: a point is
// walkable when the ground there is at least 60 and the point is not blocked
// already (a blocked point stays blocked). Writes "ai_walkability_table.bmp"
// (white walkable, black blocked) into the working directory.
void GenerateWalkabilityTable();
// The same rule for the points (i0 .. i1, j0 .. j1) alone, clipped to the table,
// with no log line and no picture: what a change of the heights there needs.
void UpdateWalkability(int i0, int j0, int i1, int j1);
