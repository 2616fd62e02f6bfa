/*
 * Defines the world's height bytes, all zero until something writes them.
 */
#include "city/height_grid.h"

HeightGrid g_heightGrid{};
