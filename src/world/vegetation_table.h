// The scattered vegetation of the terrain (bushes, trees, rocks): one row per
// object of x, ground height, z and its kind as a float (0 bush, 1 tree, 2 rock),
// with the count of rows in use. The terrain's vegetation placement fills it;
// the drawing and the physics world read it.
#pragma once

#include <cstdint>

constexpr int VEGETATION_ROW_LIMIT = 16384;

extern float VegetationRows[VEGETATION_ROW_LIMIT][4];
extern int32_t VegetationRowCount;  // 0 .. VEGETATION_ROW_LIMIT
