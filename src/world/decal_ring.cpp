#include "world/decal_ring.h"

#include "world/game_world.h"
#include "world/waiting_part.h"
#include "world/world_links.h"

void ResetDecals() {
    for (Decal& decal : g_world.m_decals) decal = Decal{};
    for (Decal& decal : g_world.m_decals) decal.kind = -1;
    g_world.m_decalWrite = 0;
    for (TyreTrackPoint& point : g_world.m_tyreTracks) point = TyreTrackPoint{};
    g_world.m_tyreTrackWrite = 0;
}

void BuildDecalGeometry(Decal* decal, const float position[3], float, float, int32_t kind) {
    decal->active = 1;
    decal->kind = kind;
    for (int k = 0; k < 3; ++k) decal->position[k] = position[k];
}

void AddDecal(float x, float y, float z, float sizeX, float sizeZ, int32_t kind) {
    if (!WorldEngineStarted()) return;
    int32_t& write = g_world.m_decalWrite;
    if (write < 0 || write >= WORLD_DECAL_COUNT) write = 0;
    const float position[3] = {x, y, z};
    BuildDecalGeometry(&g_world.m_decals[write], position, sizeX, sizeZ, kind);
    write = write + 1 >= WORLD_DECAL_COUNT ? 0 : write + 1;
}

TyreTrackPoint* AddTyreTrack(TyreTrackPoint*, float, float, float) {
    static bool told = false;
    LogWaitingOnce(&told, "Tyre tracks (AddTyreTrack)");
    return nullptr;
}
