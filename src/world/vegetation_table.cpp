/*
 * Scatters objects over the terrain by drawing random spots and rejecting unsuitable ones until
 * one passes or the tries run out. Accepted spots fill VegetationRows from the front without gaps
 * and raise the walkability byte of their cell. The terrain and height grid must be loaded first,
 * since each test reads them.
 */
#include "world/vegetation_table.h"

#include <cstdlib>

#include "base/geometry.h"
#include "base/geometry_types.h"
#include "city/city.h"
#include "city/height_grid.h"
#include "city/terrain.h"
#include "city/walkability.h"

float VegetationRows[VEGETATION_ROW_LIMIT][4] = {};
int32_t VegetationRowCount = 0;

const float VegetationClearPoints[VEGETATION_CLEAR_POINT_COUNT][2] = {{-1724.0f, -3705.0f}, {2796.0f, 2733.0f}};

namespace {

// A spot on the grid of 8-unit cells with up to 10 units of jitter either way.
float DrawCoordinate() {
    // Cells run from -255 to 254 and the jitter from -10 to 9.98, so results span -2050 to
    // 2041.98. GridIndex clamps what falls outside the grid.
    const int cell = std::rand() % 510 - 255;
    const int jitter = std::rand() % 1000 - 500;
    return float(cell * 8) + float(jitter) / 50.0f;
}

// The height-grid point a world coordinate falls on, 0 .. 512.
int GridIndex(float c) {
    // The extra 0.5 rounds to the nearest point: coordinate 0 gives 256.5, cut to 256.
    int i = int(c / HEIGHT_GRID_SPACING + 256.5f);
    if (i < 0) i = 0;
    if (i > HEIGHT_GRID_CELLS) i = HEIGHT_GRID_CELLS;
    return i;
}

bool ClearOfKeptPoints(float x, float z) {
    for (const float* p : VegetationClearPoints) {
        const float dx = x - p[0], dz = z - p[1];
        if (!(FastSqrt(dx * dx + dz * dz) > VEGETATION_CLEARANCE)) return false;
    }
    return true;
}

void BlockCell(int i, int j) {
    WalkabilityTable* table = CityWalkability;
    if (!table) return;
    if (i >= WALKABILITY_SIZE) i = WALKABILITY_SIZE - 1;
    if (j >= WALKABILITY_SIZE) j = WALKABILITY_SIZE - 1;
    uint8_t& cell = table->cells[i * WALKABILITY_SIZE + j];
    // Stops at 255, since wrapping to 0 would lose the count.
    if (cell < 255) ++cell;
}

}  // namespace

int32_t PlaceVegetation(int32_t count) {
    if (count < 0) count = 0;
    if (count > VEGETATION_ROW_LIMIT) count = VEGETATION_ROW_LIMIT;
    int32_t placed = 0;
    for (int32_t n = 0; n < count; ++n) {
        for (int attempt = 0; attempt < VEGETATION_TRIES; ++attempt) {
            const float x = DrawCoordinate();
            const float z = DrawCoordinate();
            Vec3 normal{0.0f, 0.0f, 0.0f};
            const float h = GetTerrainHeight(x, z, &normal);
            // The negated tests also reject NaN. For a unit normal, 0.98 allows a slope of about
            // 11.5 degrees.
            if (!(h > VEGETATION_MIN_HEIGHT) || !(normal.y > VEGETATION_MIN_UPRIGHT)) continue;
            if (!ClearOfKeptPoints(x, z)) continue;
            const int i = GridIndex(x), j = GridIndex(z);
            if (g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] >= VEGETATION_MAX_GRID_BYTE) continue;
            BlockCell(i, j);
            float* row = VegetationRows[placed++];
            row[0] = x;
            row[1] = h;
            row[2] = z;
            row[3] = float(std::rand() % VEGETATION_KIND_COUNT);
            break;
        }
    }
    // Rows beyond this count may still hold objects from an earlier call and must not be read.
    VegetationRowCount = placed;
    return placed;
}
