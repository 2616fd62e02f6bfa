#include "world/territory.h"

#include "city/city.h"

int32_t TerritoryOwner(const CCity* city, int32_t x, int32_t y) {
    const MapTile* tile = GetTile(city, x, y);
    if (!tile) return TERRITORY_NONE;
    return int32_t(tile->worldBytes[TILE_BYTE_TERRITORY]) - 1;
}

void SetTerritoryOwner(CCity* city, int32_t x, int32_t y, int32_t owner) {
    MapTile* tile = GetTile(city, x, y);
    if (!tile || owner < TERRITORY_NONE || owner >= int32_t(TILE_OWNER_NONE)) return;
    tile->worldBytes[TILE_BYTE_TERRITORY] = uint8_t(owner + 1);
}
