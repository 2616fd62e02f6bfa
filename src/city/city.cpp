/*
 * Implements the tile grid's rules: how cells are addressed, written and reset, and how they map
 * to world and height-grid coordinates. ResetCity runs SetTile over the whole grid before it frees
 * the node and object lists. CitySize drives both the addressing and the coordinate mapping, so it
 * must not change while cells are in use. CityServices supplies optional hooks into the world,
 * which are tested before use.
 */
#include "city/city.h"

#include <cstring>

#include "city/city_links.h"
#include "city/tile_types.h"

int32_t CitySize = 1;
CityLinks CityServices;

namespace {

template <typename T>
void FreeList(CityList<T>& list) {
    delete[] list.items;
    list.items = nullptr;
    list.count = 0;
}

// The element type is unknown here, so only the supplied function can free the array and run its
// destructors.
void FreeList(CityForeignList& list) {
    if (list.items && list.release) {
        list.release(list.items);
    }
    list.items = nullptr;
    list.release = nullptr;
    list.count = 0;
}

void ClearPoint(NamedPoint& point) {
    point.used = 0;
    point.x = 0;
    point.y = 0;
    std::strcpy(point.name, NAMED_POINT_CLEARED_NAME);
}

}  // namespace

CCity::CCity() {
    InitCity(this);
    // The first city made (the world's) holds the table that the path search and
    // the walkability build use.
    if (!CityWalkability) {
        CityWalkability = &walkability;
    }
}

CCity::~CCity() { FreeCityLists(this); }

void FreeCityLists(CCity* city) {
    FreeList(city->trafficNodes);
    FreeList(city->listB);
    FreeList(city->listC);
    FreeList(city->humanNodes);
    FreeList(city->objects);
    FreeList(city->streetlights);
}

// Overwrites the list pointers without freeing them, so a city that already holds lists must go
// through FreeCityLists first. The tiles and the per-cell maps are not touched.
void InitCity(CCity* city) {
    std::memset(city->name, 0, sizeof(city->name));
    std::strcpy(city->name, CITY_DEFAULT_NAME);
    city->trafficNodes = {};
    city->listB = {};
    city->listC = {};
    city->humanNodes = {};
    city->objects = {};
    city->namedPointCount = NAMED_POINT_COUNT;
    for (NamedPoint& point : city->namedPoints) {
        point = NamedPoint{};
    }
    city->streetlights = {};
    city->smokePointCount = 0;
    city->worldCounters[0] = 0;
    city->worldCounters[1] = 0;
    city->businessCount = 0;
}

MapTile* GetTile(CCity* city, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= CitySize || y >= CitySize) {
        return nullptr;
    }
    // The stride is the current CitySize, not CITY_MAX_SIZE: at size 64, cell (2, 5) is
    // tiles[133]. A new CitySize therefore gives stored cells other coordinates.
    return &city->tiles[x * CitySize + y];
}

const MapTile* GetTile(const CCity* city, int32_t x, int32_t y) { return GetTile(const_cast<CCity*>(city), x, y); }

void SetTile(CCity* city, int32_t type, int32_t x, int32_t y, float rotation) {
    MapTile* tile = GetTile(city, x, y);
    if (!tile) {
        return;
    }
    if (type <= 0) {
        type = 0;
    }
    if (type >= TileTypeCount) {
        type = TILE_EMPTY_BUILDING;
    }
    // Tested after the clamping and before the first write, so a type without a model leaves the
    // cell as it was.
    if (!TileTypeDefined(type)) {
        return;
    }
    tile->rotation = rotation;
    tile->type = uint8_t(type);
    tile->group = 0;
    if (CityServices.findTileMeshByName) {
        tile->group = uint8_t(CityServices.findTileMeshByName(TileTextureName(type)));
    }
    tile->humanNodeCount = 0;
    tile->trafficNodeCount = 0;
    tile->ownerX = TILE_OWNER_NONE;
    tile->ownerY = TILE_OWNER_NONE;
    tile->businessKind = BUSINESS_KIND_NONE;
    for (int i = 0; i < TILE_NODE_SLOTS; ++i) {
        tile->humanNodes[i] = -1;
        tile->trafficNodes[i] = -1;
    }
}

void ResetCity(CCity* city) {
    if (CityServices.clearTerrainChunkFlags) {
        CityServices.clearTerrainChunkFlags();
    }
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            SetTile(city, 0, x, y, 0);
            const int32_t at = TileHeightIndex(x, y);
            if (CityServices.heights && at >= 0) CityServices.heights->heights[at] = 0;
        }
    }
    FreeList(city->trafficNodes);
    FreeList(city->listB);
    FreeList(city->listC);
    FreeList(city->humanNodes);
    FreeList(city->objects);
    for (NamedPoint& point : city->namedPoints) {
        ClearPoint(point);
    }
    city->namedPointCount = NAMED_POINT_COUNT;
}

void ClearNamedPoint(CCity* city, int8_t x, int8_t y) {
    for (NamedPoint& point : city->namedPoints) {
        if (point.used && point.x == x && point.y == y) {
            ClearPoint(point);
            return;
        }
    }
}

void SetNamedPoint(CCity* city, const char* text, int8_t x, int8_t y) {
    for (NamedPoint& point : city->namedPoints) {
        if (!point.used || (point.x == x && point.y == y)) {
            point.used = 1;
            point.x = x;
            point.y = y;
            // Clearing the whole name and copying at most 127 characters keeps it terminated; null
            // text gives an empty name.
            std::memset(point.name, 0, sizeof(point.name));
            std::strncpy(point.name, text ? text : "", sizeof(point.name) - 1);
            return;
        }
    }
}

float TileCentre(int32_t tile) { return float(tile - CitySize / 2) * TILE_WORLD_SIZE; }

// Adding 0.5 picks the tile whose centre is nearest: at size 64, world 64 gives 8 + 32 + 0.5, cut
// to tile 40, and TileCentre(40) is (40 - 32) * 8 = 64.
int32_t WorldToTile(float world) { return int32_t(world * 0.125f + float(CitySize / 2) + 0.5f); }

int32_t TileGridOffset() { return HEIGHT_GRID_CELLS / 2 - CitySize / 2; }

// At city size 64 the offset is 256 - 32 = 224, so tile (0, 0) sits at grid point (224, 224).
int32_t TileHeightIndex(int32_t x, int32_t y) {
    const int32_t offset = TileGridOffset();
    const int32_t i = x + offset, j = y + offset;
    if (i < 0 || j < 0 || i >= HEIGHT_GRID_SIZE || j >= HEIGHT_GRID_SIZE) return -1;
    return i * HEIGHT_GRID_SIZE + j;
}
