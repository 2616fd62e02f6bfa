// The scattered vegetation of the terrain (bushes, trees, rocks): one row per
// object of x, ground height, z and its kind as a float (0 bush, 1 tree, 2 rock),
// with the count of rows in use. Placed when a map's terrain is loaded, before the
// physics world takes its static collision from it; the drawing reads it too.
#pragma once

#include <cstdint>

constexpr int VEGETATION_ROW_LIMIT = 16384;
constexpr int VEGETATION_KIND_COUNT = 3;
constexpr int VEGETATION_TRIES = 1000;          // draws per object before it is given up
constexpr float VEGETATION_MIN_HEIGHT = 55.0f;  // ground at or below stays bare
constexpr float VEGETATION_MIN_UPRIGHT = 0.98f;
constexpr uint8_t VEGETATION_MAX_GRID_BYTE = 70;  // raw heights at or above stay bare
constexpr float VEGETATION_CLEARANCE = 240.0f;
constexpr int VEGETATION_CLEAR_POINT_COUNT = 2;
// Points kept clear of vegetation. Both lie outside the +-2048 map, farther than
// the clearance from every point of it, so on today's maps they keep nothing clear.
extern const float VegetationClearPoints[VEGETATION_CLEAR_POINT_COUNT][2];

extern float VegetationRows[VEGETATION_ROW_LIMIT][4];
extern int32_t VegetationRowCount;  // 0 .. VEGETATION_ROW_LIMIT

// Places up to `count` objects (at most the table's size) on the loaded ground
// with the shared random generator: each object takes up to 1,000 tries at a
// spot that is high, level and not on steep raw ground; an accepted object adds
// one to the walkability byte of its cell. Objects that found no spot are left
// out. Returns the rows placed.
int32_t PlaceVegetation(int32_t count);
