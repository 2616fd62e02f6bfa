#include "city/walkability.h"

#include <vector>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain.h"
#include "platform/gfx/image_file.h"

WalkabilityTable* CityWalkability = nullptr;

void GenerateWalkabilityTable() {
    ConsolePrint(&g_engineCore.m_console, "Generating AI Walkability Table ( %dx%d )...", WALKABILITY_SIZE,
                 WALKABILITY_SIZE);
    if (!CityWalkability) {
        WriteLog("CGameEngine::[No city walkability table to generate]");
        return;
    }
    uint8_t* cells = CityWalkability->cells;
    std::vector<uint32_t> picture(WALKABILITY_BYTES);
    for (int i = 0; i < WALKABILITY_SIZE; ++i) {
        for (int j = 0; j < WALKABILITY_SIZE; ++j) {
            float h = GetTerrainHeight(HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN,
                                       HEIGHT_GRID_SPACING * float(j) + HEIGHT_GRID_ORIGIN);
            uint8_t& cell = cells[i * WALKABILITY_SIZE + j];
            bool walkable = h >= WALKABLE_MIN_HEIGHT && !WalkabilityBlocked(cell);
            cell = walkable ? WALKABLE : BLOCKED;
            picture[size_t(i) * WALKABILITY_SIZE + j] = walkable ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    gfx::WriteBmp("ai_walkability_table.bmp", WALKABILITY_SIZE, WALKABILITY_SIZE,
                  reinterpret_cast<const uint8_t*>(picture.data()), WALKABILITY_SIZE * 4);
}
