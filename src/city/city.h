// The city: a square grid of tiles laid over the terrain, its name, the node
// lists the world fills and twelve named points. One static object, g_city.
#pragma once

#include <cstdint>

#include "city/walkability.h"

constexpr int CITY_MAX_SIZE = 512;  // tiles on a side: one height and one walkability cell per tile
constexpr int CITY_MAX_CELLS = CITY_MAX_SIZE * CITY_MAX_SIZE;
constexpr float TILE_WORLD_SIZE = 8.0f;  // world units on a tile's side
constexpr int CITY_NAME_LENGTH = 128;
constexpr int NAMED_POINT_COUNT = 12;
constexpr int NAMED_POINT_NAME_LENGTH = 128;
constexpr int TILE_NODE_SLOTS = 4;
constexpr int CITY_SMOKE_POINT_LIMIT = 299;
constexpr int CITY_BUSINESS_POINT_LIMIT = 25;

constexpr uint8_t TILE_OWNER_NONE = 255;
constexpr uint8_t BUSINESS_KIND_NONE = 100;

#define CITY_DEFAULT_NAME "Zore Zuzo"
#define NAMED_POINT_CLEARED_NAME "Point not named"

// Edge length of the grid in tiles, 1 .. CITY_MAX_SIZE; 1 until a map is loaded.
extern int32_t CitySize;

struct MapTile {
    uint8_t type = 0;    // row of the tile-type table
    float rotation = 0;  // degrees: 0, 90, 180 or 270
    uint8_t group = 0;   // render group holding the tile model's texture
    uint8_t humanNodeCount = 0;
    uint8_t trafficNodeCount = 0;
    int32_t humanNodes[TILE_NODE_SLOTS] = {-1, -1, -1, -1};    // into the human node list, -1 none
    int32_t trafficNodes[TILE_NODE_SLOTS] = {-1, -1, -1, -1};  // into the traffic node list, -1 none
    int32_t counter = 0;                                       // the world's per-cell counter; SetTile leaves it
    uint8_t ownerX = TILE_OWNER_NONE;                          // tile of the large building covering this cell
    uint8_t ownerY = TILE_OWNER_NONE;
    uint8_t nearestBusiness = TILE_OWNER_NONE;  // the world's
    uint8_t businessKind = BUSINESS_KIND_NONE;  // 1 illegal business, 4 headquarters, 100 none
    uint8_t worldBytes[12] = {};
};

struct NamedPoint {
    uint8_t used = 0;
    char name[NAMED_POINT_NAME_LENGTH] = NAMED_POINT_CLEARED_NAME;
    int8_t x = 0;  // tile; points can only name tiles 0 .. 127
    int8_t y = 0;
};

// A node the traffic walks along: world X, Y, Z, its cell and lane, then the
// world's own values.
struct TrafficNode {
    float position[3];
    uint8_t tileX;  // cell the node lies on
    uint8_t tileY;
    uint8_t laneAxis;       // 0 along z, 1 along x, 2 on an intersection
    uint8_t laneDirection;  // 0 .. 3 by the side of the cell centre it lies on
    float values[12];
};

// A place where people spawn: world X, Y, Z and one further value.
struct HumanNode {
    float position[3];
    float value;
};

struct CityPoint {
    float x, y, z;
};

// A cell holding an illegal business or a headquarters, in tile coordinates.
struct BusinessPoint {
    float x, y;
};

// A list the world fills: a count and a heap array made with new[].
template <typename T>
struct CityList {
    int32_t count = 0;
    T* items = nullptr;
};

// A list whose records belong to the world: it hands over the function that frees
// the array (and destroys its elements) together with the array.
struct CityForeignList {
    int32_t count = 0;
    void* items = nullptr;
    void (*release)(void* items) = nullptr;
};

class CCity {
public:
    CCity();
    ~CCity();
    CCity(const CCity&) = delete;
    CCity& operator=(const CCity&) = delete;

    MapTile tiles[CITY_MAX_CELLS];  // cell (x, y) is tiles[x * CitySize + y]
    char name[CITY_NAME_LENGTH];
    CityList<TrafficNode> trafficNodes;
    CityForeignList listB;
    CityForeignList listC;
    CityList<HumanNode> humanNodes;
    CityForeignList objects;
    uint8_t blockingMap[CITY_MAX_CELLS];
    uint8_t visibilityMap[CITY_MAX_CELLS];
    WalkabilityTable walkability;  // [cell x * 512 + cell z]: non-zero blocks
    int32_t namedPointCount;
    NamedPoint namedPoints[NAMED_POINT_COUNT];
    CityList<CityPoint> streetlights;
    int32_t smokePointCount;
    CityPoint smokePoints[CITY_SMOKE_POINT_LIMIT];
    int32_t worldCounters[2];
    int32_t businessCount;  // the world's illegal-business list
    BusinessPoint businessPoints[CITY_BUSINESS_POINT_LIMIT];
};

// The world's city (the world object holds it).
extern CCity& g_city;

// Construction: the default name, no lists, twelve free named points.
void InitCity(CCity* city);
// Frees the five lists and the streetlights, leaving each empty; safe to repeat
// (the destructor runs it again at the very end).
void FreeCityLists(CCity* city);

// The cell at (x, y), or null outside the grid.
MapTile* GetTile(CCity* city, int32_t x, int32_t y);
const MapTile* GetTile(const CCity* city, int32_t x, int32_t y);

// Writes one cell's type and rotation and resets its derived fields. Types at or
// below 0 become 0, those at or past the tile-type count become 100 (the empty
// building). Cells outside the grid and types without a model change nothing.
void SetTile(CCity* city, int32_t type, int32_t x, int32_t y, float rotation);

// Every cell back to type 0, heights under the grid to 0, the lists freed and the
// named points cleared.
void ResetCity(CCity* city);

// Frees the first used named point at tile (x, y).
void ClearNamedPoint(CCity* city, int8_t x, int8_t y);
// Names tile (x, y) in the first slot that is free or already names that tile;
// the text is cut to 127 characters. Nothing happens when every slot names
// another tile.
void SetNamedPoint(CCity* city, const char* text, int8_t x, int8_t y);

// Tile mapping: the centre of tile (x, y) is at world ((x - half) * 8, (y - half) * 8)
// with half = CitySize / 2; world coordinate c lies in tile int(c * 0.125 + half + 0.5).
float TileCentre(int32_t tile);
int32_t WorldToTile(float world);
// The height-grid byte at the low corner of tile (x, y): tile x spans grid points
// x + 256 - half and the one after it (half = CitySize / 2), so a grid of any size
// stands on the heights under it. -1 when the point lies outside the height grid.
int32_t TileHeightIndex(int32_t x, int32_t y);
// What is added to a tile coordinate to give its grid point's: 256 - CitySize / 2.
int32_t TileGridOffset();
