#include "world/decal_ring.h"

#include "base/geometry_types.h"
#include "city/city.h"
#include "city/terrain.h"
#include "world/game_world.h"
#include "world/world_links.h"

namespace {

// The next smoke point a decal overwrites once the city's list is full.
int32_t SmokePointWrite = 0;

// The corners of a decal in drawing order, with their texture coordinates.
constexpr float CORNER_SIGNS[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
constexpr float CORNER_TEXCOORDS[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
constexpr uint16_t DECAL_TRIANGLES[2][3] = {{0, 1, 2}, {2, 3, 0}};

// A placed decal becomes a smoke point: appended while the list has room, then
// replacing the points in turn.
void RecordSmokePoint(CCity* city, float x, float y, float z) {
    int32_t& count = city->smokePointCount;
    if (count < 0) count = 0;
    int32_t slot;
    if (count < CITY_SMOKE_POINT_LIMIT) {
        slot = count++;
    } else {
        if (SmokePointWrite < 0 || SmokePointWrite >= CITY_SMOKE_POINT_LIMIT) SmokePointWrite = 0;
        slot = SmokePointWrite;
        SmokePointWrite = SmokePointWrite + 1 >= CITY_SMOKE_POINT_LIMIT ? 0 : SmokePointWrite + 1;
    }
    city->smokePoints[slot] = {x, y, z};
}

bool InTyreRing(const TyreTrackPoint* point) {
    const TyreTrackPoint* first = g_world.m_tyreTracks;
    return point >= first && point < first + WORLD_TYRE_TRACK_COUNT;
}

// Takes a slot's old point out of its strip, so nothing joins onto what it held.
void UnlinkTyrePoint(TyreTrackPoint* point) {
    if (point->previous && point->previous->next == point) point->previous->next = nullptr;
    if (point->next && point->next->previous == point) point->next->previous = nullptr;
    *point = TyreTrackPoint{};
}

}  // namespace

void ResetTyreTracks() {
    for (TyreTrackPoint& point : g_world.m_tyreTracks) point = TyreTrackPoint{};
    g_world.m_tyreTrackWrite = 0;
}

void ResetDecals() {
    ResetTyreTracks();
    for (Decal& decal : g_world.m_decals) {
        decal.active = 0;
        decal.kind = -1;
        decal.normal[0] = decal.normal[1] = decal.normal[2] = 0.0f;
        decal.vertexCount = 0;
        decal.triangleCount = 0;
    }
    g_world.m_decalWrite = 0;
}

void BuildDecalGeometry(Decal* decal, const float position[3], float sizeX, float sizeZ, int32_t kind) {
    const float x = position[0], y = position[1], z = position[2];
    Vec3 normal{0.0f, 1.0f, 0.0f};
    const float ground = GetTerrainHeight(x, z, &normal);
    decal->normal[0] = normal.x;
    decal->normal[1] = normal.y;
    decal->normal[2] = normal.z;
    const float gap = ground - y;
    if (!(gap <= DECAL_GROUND_REACH && gap >= -DECAL_GROUND_REACH)) {
        decal->active = 0;
        return;
    }
    decal->kind = kind;
    decal->vertexCount = 4;
    decal->triangleCount = 2;
    decal->active = 1;
    RecordSmokePoint(&g_world.m_city, x, y, z);
    const float halfX = sizeX * 0.5f, halfZ = sizeZ * 0.5f;
    for (int c = 0; c < 4; ++c) {
        const float cx = x + CORNER_SIGNS[c][0] * halfX;
        const float cz = z + CORNER_SIGNS[c][1] * halfZ;
        decal->positions[c][0] = cx;
        decal->positions[c][1] = GetTerrainHeight(cx, cz) + DECAL_LIFT;
        decal->positions[c][2] = cz;
        decal->texCoords[c][0] = CORNER_TEXCOORDS[c][0];
        decal->texCoords[c][1] = CORNER_TEXCOORDS[c][1];
        for (float& channel : decal->colours[c]) channel = 1.0f;
    }
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) decal->triangles[t].corners[k] = DECAL_TRIANGLES[t][k];
        decal->triangles[t].kind = static_cast<int8_t>(kind);
    }
}

void AddDecal(float x, float y, float z, float sizeX, float sizeZ, int32_t kind) {
    if (!WorldEngineStarted()) return;
    int32_t& write = g_world.m_decalWrite;
    if (write < 0 || write >= WORLD_DECAL_COUNT) write = 0;
    const float position[3] = {x, y, z};
    BuildDecalGeometry(&g_world.m_decals[write], position, sizeX, sizeZ, kind);
    write = write + 1 >= WORLD_DECAL_COUNT ? 0 : write + 1;
}

TyreTrackPoint* AddTyreTrack(TyreTrackPoint* previous, float x, float y, float z) {
    if (!WorldEngineStarted()) return nullptr;
    int32_t& write = g_world.m_tyreTrackWrite;
    if (write < 0 || write >= WORLD_TYRE_TRACK_COUNT) write = 0;
    TyreTrackPoint* point = &g_world.m_tyreTracks[write];
    UnlinkTyrePoint(point);
    // A previous point outside the ring, the very slot being rewritten, or one
    // already continued (its slot went to another strip) starts a new strip.
    if (previous && (!InTyreRing(previous) || previous == point || previous->next)) previous = nullptr;
    point->x = x;
    point->y = y;
    point->z = z;
    point->previous = previous;
    if (previous) previous->next = point;
    write = write + 1 >= WORLD_TYRE_TRACK_COUNT ? 0 : write + 1;
    return point;
}
