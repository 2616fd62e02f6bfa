/*
 * Holds the single editor object and its reset to defaults.
 */
#include "city/editor_state.h"

#include "city/city.h"

CityEditor g_cityEditor;

void ResetCityEditor() { g_cityEditor = CityEditor{}; }

// At CitySize 64, world 0 gives 32.5 and world 8 gives 33.5.
float WorldToTileUnits(float world) { return world * 0.125f + float(CitySize / 2) + 0.5f; }
