/*
 * Stores each tile's holder in one byte of the map tile and reassigns holders from where the
 * gangsters stand. TerritoryScan works in two passes over g_presence: the first collects gang bits
 * around living gangsters, the second settles and clears each touched tile. Reads and writes of
 * the holder go through TerritoryOwner and SetTerritoryOwner, which keep the byte's encoding in
 * one place.
 */
#include "world/territory.h"

#include <cstdlib>
#include <cstring>

#include "city/city.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/world_links.h"

namespace {

// Every cell holds this value between scans, because the scan clears each cell it marked.
constexpr uint8_t GANG_BIT_NONE = 0;

// Per tile, one bit per gang whose gangsters stand around it; filled per scan.
uint8_t g_presence[CITY_MAX_CELLS];

}  // namespace

int32_t TerritoryOwner(const CCity* city, int32_t x, int32_t y) {
    const MapTile* tile = GetTile(city, x, y);
    if (!tile) return TERRITORY_NONE;
    // The byte is the owner id plus one, so a zeroed tile has no holder: 0 gives -1 and 3 gives
    // owner 2.
    return int32_t(tile->worldBytes[TILE_BYTE_TERRITORY]) - 1;
}

void SetTerritoryOwner(CCity* city, int32_t x, int32_t y, int32_t owner) {
    MapTile* tile = GetTile(city, x, y);
    if (!tile || owner < TERRITORY_NONE || owner >= int32_t(TILE_OWNER_NONE)) return;
    tile->worldBytes[TILE_BYTE_TERRITORY] = uint8_t(owner + 1);
}

void MarkHeadquarters(CCity* city, int32_t x, int32_t y, int32_t owner) {
    MapTile* tile = GetTile(city, x, y);
    if (!tile) return;
    tile->businessKind = TILE_KIND_HEADQUARTERS;
    SetTerritoryOwner(city, x, y, owner);
}

bool IsHeadquartersTile(const CCity* city, int32_t x, int32_t y) {
    const MapTile* tile = GetTile(city, x, y);
    return tile && tile->businessKind == TILE_KIND_HEADQUARTERS;
}

int32_t TerritoryScan(CCity* city) {
    const int32_t size = CitySize;
    // A larger grid would index past g_presence.
    if (size <= 0 || size > CITY_MAX_SIZE) return 0;
    // Only tiles around a gangster can change; the touched ones are listed.
    static int32_t touched[WORLD_ACTOR_COUNT * (2 * TERRITORY_REACH + 1) * (2 * TERRITORY_REACH + 1)];
    int32_t touchedCount = 0;
    for (const CActor& actor : g_world.m_actors) {
        // The range check protects both the bit shift below and the later lookup in m_gangs.
        if (!ActorAlive(&actor) || actor.m_iGang < 0 || actor.m_iGang >= WORLD_GANG_COUNT) continue;
        for (int32_t dx = -TERRITORY_REACH; dx <= TERRITORY_REACH; ++dx) {
            for (int32_t dy = -TERRITORY_REACH; dy <= TERRITORY_REACH; ++dy) {
                const int32_t x = actor.m_iTileX + dx, y = actor.m_iTileY + dy;
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                const int32_t cell = x * size + y;
                // A cell is listed only when its first bit arrives, so the list has no duplicates
                // and stays within nine cells per actor, the size of the array.
                if (g_presence[cell] == GANG_BIT_NONE) touched[touchedCount++] = cell;
                g_presence[cell] |= uint8_t(1u << actor.m_iGang);
            }
        }
    }
    const int32_t local = LocalGangIndex();
    int32_t changed = 0;
    for (int32_t i = 0; i < touchedCount; ++i) {
        const int32_t cell = touched[i];
        const uint8_t bits = g_presence[cell];
        // Cleared before any of the skips below, or stale bits would count in the next scan.
        g_presence[cell] = GANG_BIT_NONE;
        const int32_t x = cell / size, y = cell % size;
        if (IsHeadquartersTile(city, x, y)) continue;
        const int32_t before = TerritoryOwner(city, x, y);
        int32_t after = TERRITORY_NONE;
        // Clearing the lowest set bit leaves zero only for a single gang: 0100 & 0011 is 0, while
        // 0110 & 0101 leaves 0100, so that tile is contested and goes to nobody.
        if ((bits & (bits - 1)) == 0) {
            for (int32_t gang = 0; gang < WORLD_GANG_COUNT; ++gang) {
                // Bits stand for gang rows, but tiles store owner ids, hence the translation.
                if (bits & (1u << gang)) after = g_world.m_gangs[gang].ownerId;
            }
        }
        if (after == before) continue;
        SetTerritoryOwner(city, x, y, after);
        ++changed;
        float centre[3] = {TileCentre(x), 0.0f, TileCentre(y)};
        if (after >= 0 && after == local) PostGameMessage("Your gang has GAINED a piece of territory!", 0, centre);
        if (before >= 0 && before == local) PostGameMessage("Your gang has LOST a piece of territory!", 0, centre);
    }
    return changed;
}

void CountTerritory(const CCity* city, int32_t counts[7]) {
    std::memset(counts, 0, sizeof(int32_t) * 7);
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const int32_t owner = TerritoryOwner(city, x, y);
            // Owner ids from 7 up can be stored in a tile but have no counter here.
            if (owner >= 0 && owner < 7) ++counts[owner];
        }
    }
}
