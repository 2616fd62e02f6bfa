#include "city/city_rubble.h"

#include "base/engine_core.h"
#include "city/city.h"
#include "city/city_links.h"
#include "city/occupancy.h"
#include "city/tile_types.h"
#include "render/render_groups.h"

namespace {

void AddSmokePoint(CCity* city, float x, float y, float z) {
    if (city->smokePointCount < 0 || city->smokePointCount >= CITY_SMOKE_POINT_LIMIT) return;
    city->smokePoints[city->smokePointCount++] = {x, y, z};
}

// Copies the ruin mesh, moved to the tile's centre, into the tile-mesh group. The group
// is never emptied by the frame: its saved count marks the end of the ruins, and the
// skid-mark pass rewrites its strips after that mark each frame.
void CopyRuinMesh(const TileMesh& mesh, int quarter, float cx, float cz) {
    const RenderGroupVertex* source = mesh.vertices[quarter];
    const int index = g_renderGroups.tileMeshGroup;
    if (!source || mesh.vertexCount < 3 || index < 0 || index >= g_renderGroupCount || index >= RENDER_GROUP_COUNT) {
        return;
    }
    RenderGroup* group = &g_renderGroupTable[index];
    // Skid strips written after the last ruin are dropped here (the next pass writes them
    // again), so the ruins stay together below the saved count.
    if (group->savedCount >= 0 && group->savedCount <= group->vertexCount) group->vertexCount = group->savedCount;
    int32_t room = 0;
    RenderGroupVertex* out = LockRenderGroup(group, &room);
    if (!out) return;
    int32_t count = mesh.vertexCount < room ? mesh.vertexCount : room;
    count -= count % 3;
    for (int32_t i = 0; i < count; ++i) {
        RenderGroupVertex v = source[i];
        v.x += cx;
        v.z += cz;
        v.u0 = v.u1 = v.u2 = v.x / TILE_WORLD_SIZE;
        v.v0 = v.v1 = v.v2 = v.z / TILE_WORLD_SIZE;
        out[i] = v;
    }
    UnlockRenderGroup(group, count);
    group->savedCount = group->vertexCount;
}

}  // namespace

uint8_t DestroyBuildingTile(CCity* city, int32_t x, int32_t y) {
    MapTile* tile = GetTile(city, x, y);
    if (!tile || tile->type == TILE_EMPTY_BUILDING || !TileTypeDefined(tile->type)) return 0;
    const TileType& row = TileTypes[tile->type];
    if (row.category != TILE_BUILDING) return 0;
    const float cx = TileCentre(x);
    const float cz = TileCentre(y);
    const float s = RUBBLE_SMOKE_SPREAD;
    AddSmokePoint(city, cx - s, row.height, cz - s);
    AddSmokePoint(city, cx + s, row.height, cz - s);
    AddSmokePoint(city, cx - s, row.height, cz + s);
    AddSmokePoint(city, cx + s, row.height, cz + s);
    tile->businessKind = BUSINESS_KIND_NONE;
    if (CityServices.explosion) {
        CityServices.explosion(cx, 0.0f, cz, RUBBLE_EXPLOSION_RADIUS);
    }
    CopyRuinMesh(row.meshC, QuarterTurn(tile->rotation), cx, cz);
    SetTile(city, TILE_EMPTY_BUILDING, x, y, tile->rotation);
    return 1;
}
