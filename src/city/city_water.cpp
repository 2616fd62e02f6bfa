/*
 * Rebuilds the whole water sheet on each call by walking the grid and writing a quad for each wet
 * tile into the locked water group. The ground height under a tile decides both whether it is wet
 * and how opaque its quad is, while the quads all lie at one height. WaterLevelOffset shifts the
 * wet test, the depth and the sheet together.
 */
#include "city/city_water.h"

#include "base/engine_core.h"
#include "city/city.h"
#include "city/city_links.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "models/model_placement.h"
#include "render/render_groups.h"

namespace {

constexpr int QUAD_VERTICES = 6;

bool TileIsWet(uint8_t type, float ground) {
    if (TileTypeDefined(type)) {
        uint8_t category = TileTypes[type].category;
        if (category == TILE_WATER || category == TILE_DOCK) return true;
    }
    // Reached by undefined types too, so low ground is wet whatever stands on it. With no offset,
    // ground at 45 is wet and at 46 dry.
    return ground < WATER_UNDER_LEVEL + WaterLevelOffset;
}

// A flat square of one tile (8 units) around (cx, cz), facing up, its texture
// stretched once over the tile.
void WriteWaterQuad(RenderGroupVertex* out, float cx, float y, float cz, uint32_t colour) {
    const float half = TILE_WORLD_SIZE * 0.5f;
    const float corners[QUAD_VERTICES][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int i = 0; i < QUAD_VERTICES; ++i) {
        RenderGroupVertex& v = out[i];
        v.x = cx + corners[i][0] * half;
        v.y = y;
        v.z = cz + corners[i][1] * half;
        v.nx = 0.0f;
        v.ny = 1.0f;
        v.nz = 0.0f;
        v.colour = colour;
        v.u0 = v.u1 = v.u2 = (corners[i][0] + 1.0f) * 0.5f;
        v.v0 = v.v1 = v.v2 = (corners[i][1] + 1.0f) * 0.5f;
    }
}

}  // namespace

float WaterAlpha(float ground) {
    // With no offset, ground at 36 gives 10 / 20 = 0.5, and ground at 20 gives 1.3, cut to 0.98. A
    // dock on ground at 50 gives -0.2 and is raised to 0.35.
    float alpha = (WATER_UNDER_LEVEL + WaterLevelOffset - ground) / WATER_ALPHA_DEPTH;
    if (!(alpha > WATER_ALPHA_MIN)) return WATER_ALPHA_MIN;
    return alpha < WATER_ALPHA_MAX ? alpha : WATER_ALPHA_MAX;
}

int32_t AddWaterSurface(CCity* city) {
    const int index = g_renderGroups.waterGroup;
    if (index < 0 || index >= g_renderGroupCount || index >= RENDER_GROUP_COUNT) return 0;
    RenderGroup* group = &g_renderGroupTable[index];
    group->vertexCount = 0;
    int32_t room = 0;
    RenderGroupVertex* out = LockRenderGroup(group, &room);
    if (!out) return 0;
    const HeightGrid* heights = CityServices.heights;
    int32_t written = 0;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const int32_t at = TileHeightIndex(x, y);
            // Without a height the ground counts as 0, far below the usual level, so with no
            // offset the tile is wet and at full opacity.
            const float ground = heights && at >= 0 ? float(heights->heights[at]) : 0.0f;
            if (!TileIsWet(GetTile(city, x, y)->type, ground)) continue;
            // The group must be unlocked on this way out as well, with the count written so far;
            // the tiles not yet visited get no water.
            if (written + QUAD_VERTICES > room) {
                UnlockRenderGroup(group, written);
                return written / QUAD_VERTICES;
            }
            const uint32_t colour = PackModelColour(1.0f, 1.0f, 1.0f, WaterAlpha(ground));
            WriteWaterQuad(out + written, TileCentre(x), WATER_SURFACE_HEIGHT + WaterLevelOffset, TileCentre(y),
                           colour);
            written += QUAD_VERTICES;
        }
    }
    UnlockRenderGroup(group, written);
    return written / QUAD_VERTICES;
}
