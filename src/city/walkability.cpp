/*
 * Derives the city's walkability bytes from the terrain height. GenerateWalkabilityTable runs
 * UpdateWalkability over the whole grid and then saves the result as a picture; a change of
 * terrain can call UpdateWalkability for its own rectangle. Both work on the table CityWalkability
 * points to and do nothing to it while that is null.
 */
#include "city/walkability.h"

#include <vector>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain.h"
#include "platform/gfx/image_file.h"

WalkabilityTable* CityWalkability = nullptr;

void UpdateWalkability(int i0, int j0, int i1, int j1) {
    if (!CityWalkability) return;
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    // Clipping can leave a start above its end, as when i0 is 600, and then the loops run zero
    // times.
    if (i1 > WALKABILITY_SIZE - 1) i1 = WALKABILITY_SIZE - 1;
    if (j1 > WALKABILITY_SIZE - 1) j1 = WALKABILITY_SIZE - 1;
    uint8_t* cells = CityWalkability->cells;
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            float h = GetTerrainHeight(HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN,
                                       HEIGHT_GRID_SPACING * float(j) + HEIGHT_GRID_ORIGIN);
            uint8_t& cell = cells[i * WALKABILITY_SIZE + j];
            // Reads the old byte before writing it, so a blocked value such as 7 is kept blocked
            // but stored as 1.
            cell = h >= WALKABLE_MIN_HEIGHT && !WalkabilityBlocked(cell) ? WALKABLE : BLOCKED;
        }
    }
}

void GenerateWalkabilityTable() {
    ConsolePrint(&g_engineCore.m_console, "Generating AI Walkability Table ( %dx%d )...", WALKABILITY_SIZE,
                 WALKABILITY_SIZE);
    if (!CityWalkability) {
        WriteLog("CGameEngine::[No city walkability table to generate]");
        return;
    }
    UpdateWalkability(0, 0, WALKABILITY_SIZE - 1, WALKABILITY_SIZE - 1);
    const uint8_t* cells = CityWalkability->cells;
    std::vector<uint32_t> picture(WALKABILITY_BYTES);
    for (int k = 0; k < WALKABILITY_BYTES; ++k) picture[size_t(k)] = cells[k] == WALKABLE ? 0xFFFFFFFFu : 0xFF000000u;
    gfx::WriteBmp("ai_walkability_table.bmp", WALKABILITY_SIZE, WALKABILITY_SIZE,
                  reinterpret_cast<const uint8_t*>(picture.data()), WALKABILITY_SIZE * 4);
}
