// The terrain's rebuild after a change of some heights. A grid point's height is
// read by the chunk vertices of its own and the previous point (normals and
// tangents look one point ahead), by the heightmap texel, walkability point and
// grass patch around it (the ground query reads the cell's far corners) and by the
// road cells next to it; the rebuild covers the changed points widened by those
// reaches, so it leaves exactly what a whole rebuild would.
#include <cstdint>

#include "city/lightmap.h"
#include "city/road_map.h"
#include "city/terrain_build.h"
#include "city/walkability.h"
#include "devices/graphics_device.h"

namespace {

constexpr int CHUNK_VERTEX_REACH = 1;  // vertex (i, j) reads the points up to (i + 1, j + 1)
constexpr int GROUND_QUERY_REACH = 1;  // the ground query at a point reads its cell's far corners
constexpr int GRASS_REACH = 2;         // patch (i, j) stands on grid point (i + 1, j + 1)
constexpr int ROAD_REACH = 2;          // road quads stand on the points next to a road byte

int32_t ClampPoint(int32_t p) { return p < 0 ? 0 : p > HEIGHT_GRID_CELLS ? HEIGHT_GRID_CELLS : p; }

void RefillChunks(const TerrainRegion& r) {
    static TerrainVertex vertices[TERRAIN_CHUNK_VERTICES];
    static uint16_t indices[TERRAIN_CHUNK_INDICES];
    for (int cx = 0; cx < TERRAIN_CHUNKS_PER_SIDE; ++cx) {
        const int32_t first = cx * TERRAIN_CHUNK_CELLS, last = first + TERRAIN_CHUNK_CELLS;
        if (last < r.x0 - CHUNK_VERTEX_REACH || first > r.x1) continue;
        for (int cz = 0; cz < TERRAIN_CHUNKS_PER_SIDE; ++cz) {
            const int32_t top = cz * TERRAIN_CHUNK_CELLS, bottom = top + TERRAIN_CHUNK_CELLS;
            if (bottom < r.z0 - CHUNK_VERTEX_REACH || top > r.z1) continue;
            BuildTerrainChunk(cx * TERRAIN_CHUNKS_PER_SIDE + cz, vertices, indices);
        }
    }
}

bool FourByteTexels(gfx::Format format) { return format == gfx::Format::A8R8G8B8 || format == gfx::Format::X8R8G8B8; }

// Writes the texels of the region into the loaded heightmap texture; a texture of
// another shape is made again from the picture file.
void UpdateHeightmapTexels(const TerrainRegion& r) {
    gfx::Texture* texture = g_terrain.heightmapTexture.GetFlat();
    if (!texture) return;
    const int i0 = r.x0 - GROUND_QUERY_REACH < 0 ? 0 : r.x0 - GROUND_QUERY_REACH;
    const int j0 = r.z0 - GROUND_QUERY_REACH < 0 ? 0 : r.z0 - GROUND_QUERY_REACH;
    const int i1 =
        r.x1 + GROUND_QUERY_REACH > HEIGHTMAP_PICTURE_SIZE - 1 ? HEIGHTMAP_PICTURE_SIZE - 1 : r.x1 + GROUND_QUERY_REACH;
    const int j1 =
        r.z1 + GROUND_QUERY_REACH > HEIGHTMAP_PICTURE_SIZE - 1 ? HEIGHTMAP_PICTURE_SIZE - 1 : r.z1 + GROUND_QUERY_REACH;
    if (i0 > i1 || j0 > j1) return;
    gfx::SurfaceDesc desc{};
    gfx::LockedRect locked{};
    const gfx::Rect rect{j0, i0, j1 + 1, i1 + 1};
    if (gfx::Failed(texture->GetLevelDesc(0, &desc)) || !FourByteTexels(desc.format) ||
        desc.width != HEIGHTMAP_PICTURE_SIZE || desc.height != HEIGHTMAP_PICTURE_SIZE ||
        gfx::Failed(texture->LockRect(0, &locked, &rect, 0)) || !locked.bits) {
        ReloadHeightmapTexture();
        return;
    }
    for (int i = i0; i <= i1; ++i) {
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + size_t(i - i0) * size_t(locked.pitch);
        for (int j = j0; j <= j1; ++j) {
            const uint32_t texel = HeightmapTexel(i, j);
            uint8_t* at = row + size_t(j - j0) * 4;
            at[0] = uint8_t(texel);
            at[1] = uint8_t(texel >> 8);
            at[2] = uint8_t(texel >> 16);
            at[3] = uint8_t(texel >> 24);
        }
    }
    texture->UnlockRect(0);
}

bool RoadsNear(const TerrainRegion& r) {
    for (int32_t i = ClampPoint(r.x0 - ROAD_REACH); i <= ClampPoint(r.x1 + ROAD_REACH); ++i) {
        for (int32_t j = ClampPoint(r.z0 - ROAD_REACH); j <= ClampPoint(r.z1 + ROAD_REACH); ++j) {
            if (TerrainRoads.bytes[i * HEIGHT_GRID_SIZE + j] != 0) return true;
        }
    }
    return false;
}

}  // namespace

void MarkTerrainPointsStale(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (x0 > x1 || z0 > z1) return;
    x0 = ClampPoint(x0);
    z0 = ClampPoint(z0);
    x1 = ClampPoint(x1);
    z1 = ClampPoint(z1);
    TerrainRegion& r = g_terrain.staleRegion;
    if (!r.pending) {
        r = {x0, z0, x1, z1, 1};
        return;
    }
    if (x0 < r.x0) r.x0 = x0;
    if (z0 < r.z0) r.z0 = z0;
    if (x1 > r.x1) r.x1 = x1;
    if (z1 > r.z1) r.z1 = z1;
}

void RebuildTerrainRegion() {
    TerrainRegion& stale = g_terrain.staleRegion;
    if (!stale.pending || !g_direct3d.m_device) return;
    const TerrainRegion r = stale;
    stale.pending = 0;
    RefillChunks(r);
    UpdateHeightmapTexels(r);
    GrowGrass(r.x0 - GRASS_REACH, r.z0 - GRASS_REACH, r.x1, r.z1);
    UpdateWalkability(r.x0 - GROUND_QUERY_REACH, r.z0 - GROUND_QUERY_REACH, r.x1 + GROUND_QUERY_REACH,
                      r.z1 + GROUND_QUERY_REACH);
    if (RoadsNear(r)) GenerateRoadGeometry();
    g_terrain.minimapReady = 0;
}
