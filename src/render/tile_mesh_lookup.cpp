/*
 * Matches texture file names against the render-group table and hands the city plain functions for
 * reaching that table. Both names are folded in the same way before comparison, so folders and
 * ASCII case play no part. The links are function pointers in CityServices, set together by one
 * call.
 */
#include "render/tile_mesh_lookup.h"

#include <cstdio>
#include <cstring>

#include "base/engine_core.h"
#include "city/city_links.h"
#include "render/render_group.h"

namespace {

constexpr int TILE_MESH_NAME_BUFFER = 128;

// The part after the last '\' or '/', letters A to Z lowered, cut to 127 characters.
void FoldedFileName(const char* name, char* out) {
    const char* start = name;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/') start = c + 1;
    }
    // One place is kept back for the terminating zero, so out must have room for
    // TILE_MESH_NAME_BUFFER characters.
    const size_t length = strnlen(start, TILE_MESH_NAME_BUFFER - 1);
    std::memcpy(out, start, length);
    out[length] = '\0';
    for (char* c = out; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
    }
}

int CityTileMeshLookup(const char* name) { return FindTileMeshByName(&g_engineCore, name); }

bool ValidGroup(int group) { return group >= 0 && group < RENDER_GROUP_COUNT; }

// A group outside the table reads as 0, and writing to one does nothing.
int32_t GroupValue(int group) { return ValidGroup(group) ? g_renderGroupTable[group].storedVertexLimit : 0; }

void SetGroupValue(int group, int32_t value) {
    if (ValidGroup(group)) g_renderGroupTable[group].storedVertexLimit = value;
}

}  // namespace

int32_t FindTileMeshByName(CEngineCore* engine, const char* name) {
    if (!engine || !name) return 0;
    char wanted[TILE_MESH_NAME_BUFFER];
    FoldedFileName(name, wanted);
    char candidate[TILE_MESH_NAME_BUFFER];
    int count = g_renderGroupCount;
    // The running count is capped so the search cannot go past the table's end.
    if (count > RENDER_GROUP_COUNT) count = RENDER_GROUP_COUNT;
    for (int i = 0; i < count; ++i) {
        FoldedFileName(g_renderGroupTable[i].textureName, candidate);
        if (std::strcmp(wanted, candidate) == 0) return i;
    }
    return 0;
}

void LinkCityToRenderGroups() {
    CityServices.findTileMeshByName = CityTileMeshLookup;
    CityServices.getRenderGroupValue = GroupValue;
    CityServices.setRenderGroupValue = SetGroupValue;
}
