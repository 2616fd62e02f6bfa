#include "city/terrain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/geometry_triangles.h"
#include "base/log.h"
#include "platform/os/paths.h"

namespace {

constexpr float RAY_WALK_LENGTH = 1000.0f;  // end of the walk along the direction
constexpr int RAY_WALK_MIN_CELL = 2;        // the walk stops at cells <= 2 or >= 510
constexpr int RAY_WALK_MAX_CELL = 510;

uint8_t HeightAt(int32_t i, int32_t j) { return g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j]; }

Vec3 GridPoint(int32_t i, int32_t j) {
    return {HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN, float(HeightAt(i, j)),
            HEIGHT_GRID_SPACING * float(j) + HEIGHT_GRID_ORIGIN};
}

// Cell index without the clamp, for the ray walk; values far outside the grid are
// pinned well outside it so the conversion stays defined.
int32_t RawCellIndex(float c) {
    double cell = double(c) * 0.125 + 256.5;
    if (!(cell > -1.0e6)) return -1000000;
    if (cell > 1.0e6) return 1000000;
    return int32_t(cell);
}

// The corners of one of the two triangles of cell (i, j); the cell must have its
// far corners (i, j < 512).
void CellTriangle(int32_t i, int32_t j, int which, Vec3 corners[3]) {
    if (which == 0) {
        corners[0] = GridPoint(i, j);
        corners[1] = GridPoint(i, j + 1);
        corners[2] = GridPoint(i + 1, j);
    } else {
        corners[0] = GridPoint(i, j + 1);
        corners[1] = GridPoint(i + 1, j + 1);
        corners[2] = GridPoint(i + 1, j);
    }
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Tests the 3 x 3 block of cells around (cx, cz), x outer. In each cell the second
// triangle is tried only when the ray misses the first; a triangle that is hit
// counts only where the hit lies strictly in front of the origin.
bool HitBlock(int32_t cx, int32_t cz, const Vec3& origin, const Vec3& direction, Vec3* hit) {
    for (int32_t i = cx - 1; i <= cx + 1; ++i) {
        for (int32_t j = cz - 1; j <= cz + 1; ++j) {
            for (int which = 0; which < 2; ++which) {
                Vec3 corners[3];
                CellTriangle(i, j, which, corners);
                float t = 0, u = 0, v = 0;
                if (!RayTriangleIntersect(&corners[0], &corners[1], &corners[2], &origin, &direction, &t, &u, &v)) {
                    continue;
                }
                Vec3 offset{t * direction.x, t * direction.y, t * direction.z};
                if (Dot(offset, direction) > 0.0f) {
                    *hit = {origin.x + offset.x, origin.y + offset.y, origin.z + offset.z};
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

}  // namespace

int32_t TerrainCellIndex(float c) {
    int32_t cell = RawCellIndex(c);
    if (cell < 0) return 0;
    if (cell > HEIGHT_GRID_CELLS) return HEIGHT_GRID_CELLS;
    return cell;
}

float GetTerrainHeight(float x, float z, Vec3* normal) {
    int32_t i = TerrainCellIndex(x);
    int32_t j = TerrainCellIndex(z);
    // Cell 512 has no far corner: treated as a miss rather than read past the grid.
    if (i >= HEIGHT_GRID_CELLS || j >= HEIGHT_GRID_CELLS) return 0.0f;
    float fx = (x - (HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN)) / HEIGHT_GRID_SPACING;
    float fz = (z - (HEIGHT_GRID_SPACING * float(j) + HEIGHT_GRID_ORIGIN)) / HEIGHT_GRID_SPACING;
    if (!(fx >= 0.0f && fx <= 1.0f && fz >= 0.0f && fz <= 1.0f)) return 0.0f;
    float h00 = HeightAt(i, j), h01 = HeightAt(i, j + 1);
    float h10 = HeightAt(i + 1, j), h11 = HeightAt(i + 1, j + 1);
    Vec3 n;
    float height;
    if (fx + fz <= 1.0f) {
        height = h00 + fx * (h10 - h00) + fz * (h01 - h00);
        n = {h00 - h10, HEIGHT_GRID_SPACING, h00 - h01};
    } else {
        height = h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
        n = {h01 - h11, HEIGHT_GRID_SPACING, h10 - h11};
    }
    if (normal) {
        Vec3Normalize(&n);
        *normal = n;
    }
    return height;
}

Vec3 TerrainRayCast(const Vec3& origin, const Vec3& direction) {
    const Vec3 miss{TERRAIN_RAY_MISS, TERRAIN_RAY_MISS, TERRAIN_RAY_MISS};
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) ||
        !std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
        return miss;
    }
    int32_t gx0 = RawCellIndex(origin.x);
    int32_t gz0 = RawCellIndex(origin.z);
    int32_t gx1 = RawCellIndex(origin.x + RAY_WALK_LENGTH * direction.x);
    int32_t gz1 = RawCellIndex(origin.z + RAY_WALK_LENGTH * direction.z);

    bool alongZ = std::abs(gz1 - gz0) > std::abs(gx1 - gx0);
    int32_t a0 = alongZ ? gz0 : gx0, a1 = alongZ ? gz1 : gx1;
    int32_t b0 = alongZ ? gx0 : gz0, b1 = alongZ ? gx1 : gz1;
    if (a0 == a1) return miss;
    int32_t majorStep = a1 >= a0 ? 1 : -1;
    int32_t minorStep = b0 < b1 ? 1 : -1;
    int32_t majorLength = std::abs(a1 - a0);
    int32_t minorLength = std::abs(b1 - b0);
    int32_t error = (a1 - a0) / 2;

    int32_t a = a0, b = b0;
    for (;;) {
        int32_t cx = alongZ ? b : a;
        int32_t cz = alongZ ? a : b;
        if (cx <= RAY_WALK_MIN_CELL || cx >= RAY_WALK_MAX_CELL || cz <= RAY_WALK_MIN_CELL || cz >= RAY_WALK_MAX_CELL) {
            return miss;
        }
        Vec3 hit;
        if (HitBlock(cx, cz, origin, direction, &hit)) return hit;
        error -= minorLength;
        if (error < 0) {
            b += minorStep;
            error += majorLength;
        }
        a += majorStep;
        if (a == a1) return miss;
    }
}

bool ReadRawGridFile(const char* path, const char* kind, uint8_t* out) {
    FILE* file = os::OpenFile(path, "rb");
    if (!file) {
        ConsolePrint(&g_engineCore.m_console, "*ERROR FAILED TO LOAD %s '%s'...\n", kind, path);
        std::printf("\n*****ERROR FAILED TO LOAD %s '%s'!*****\n\n", kind, path);
        return false;
    }
    std::vector<uint8_t> bytes(HEIGHT_GRID_BYTES);
    size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read < bytes.size()) {
        // A short file would leave old bytes in the rest of the grid (and the
        // heights would be rescaled twice there): it is refused as a whole.
        ConsolePrint(&g_engineCore.m_console, "*ERROR %s '%s' IS SHORT (%zu OF %d BYTES), NOT LOADED...\n", kind, path,
                     read, HEIGHT_GRID_BYTES);
        std::printf("\n*****ERROR %s '%s' IS SHORT (%zu of %d bytes)!*****\n\n", kind, path, read, HEIGHT_GRID_BYTES);
        return false;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return true;
}

void LoadRawHeightmap(const char* path) {
    uint8_t* heights = g_heightGrid.heights;
    if (!ReadRawGridFile(path, "HEIGHTMAP", heights)) return;
    for (int k = 0; k < HEIGHT_GRID_BYTES; ++k) {
        int v = heights[k] / 2 + 20;
        if (v <= 45) v = int(float(v) * 0.975f);
        heights[k] = uint8_t(v);
    }
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::LoadRawHeightmap[ Loaded heighmap '%s' (%dx%d) ]", path,
                 HEIGHT_GRID_SIZE, HEIGHT_GRID_SIZE);
}
