/*
 * Makes one city tile out of boxes that share a single material: a flat surface with a kerb along
 * one edge, or a building when the category is one of the two building types. The order in which
 * the parts are added is the group order that the header promises, so parts must not be reordered.
 */
#include "contentgen/tile_models.h"

#include "city/tile_types.h"
#include "contentgen/shapes.h"

namespace content {

namespace {

void Slab(Ms3dModel& m, const char* group, int material, float x0, float y0, float z0, float x1, float y1, float z1) {
    const float mn[3] = {x0, y0, z0};
    const float mx[3] = {x1, y1, z1};
    AddBox(m, group, material, mn, mx);
}

}  // namespace

Ms3dModel BuildTileModel(uint8_t category, float height, const char* texture) {
    Ms3dModel m;
    const bool building = category == TILE_BUILDING || category == TILE_LARGE_BUILDING;
    const int surface = AddMaterial(m, "surface", texture);
    if (!building) {
        const float ground[4][3] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
        AddQuad(m, "surface", surface, ground);
        Slab(m, "kerb", surface, -0.5f, 0, -0.5f, -0.45f, 0.02f, 0.5f);
        return m;
    }
    Slab(m, "visual", surface, -0.4f, 0, -0.4f, 0.4f, height, 0.4f);
    // With height 2 the roof spans y 2 to 2.05, the rubble reaches 0.3, and the lights form a band
    // from 1.0 to 1.04 that stands 0.01 out from the walls so they don't cover it.
    Slab(m, "detail", surface, -0.3f, height, -0.3f, 0.3f, height + 0.05f, 0.3f);
    Slab(m, "collision", surface, -0.4f, 0, -0.4f, 0.4f, height, 0.4f);
    Slab(m, "rubble", surface, -0.45f, 0, -0.45f, 0.45f, height * 0.15f, 0.45f);
    Slab(m, "lights", surface, -0.41f, height * 0.5f, -0.41f, 0.41f, height * 0.52f, 0.41f);
    return m;
}

}  // namespace content
