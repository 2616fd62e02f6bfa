// The tile-type table: what each city cell can be. A row holds the tile's model,
// its category and name, and meshes made from the model once at start-up,
// pre-rotated for the four quarter-turns a cell can have.
#pragma once

#include <cstdint>

#include "base/scene_vertex.h"

class CModel;

constexpr int TILE_TYPE_ROWS = 256;
constexpr int TILE_TYPE_DEFINED_ROWS = 122;  // rows the start-up fill defines
constexpr int TILE_EMPTY_BUILDING = 100;     // has a model but no meshes
constexpr int TILE_QUARTER_TURNS = 4;
constexpr int TILE_PLACEMENT_POINTS = 50;
constexpr int TILE_NAME_LENGTH = 64;

#define TILE_MODEL_FOLDER "data\\models\\tiles\\"

enum TileCategory : uint8_t {
    TILE_GROUND = 0,
    TILE_ROAD = 1,
    TILE_BUILDING = 2,
    TILE_LARGE_BUILDING = 3,
    TILE_INTERSECTION = 4,
    TILE_WATER = 5,
    TILE_OPEN_GROUND = 6,
    TILE_DOCK = 7,
};

struct CollisionVertex {
    float x, y, z, w;  // w stays unset
};

struct CollisionTriangle {
    int32_t vertices[3];
    int32_t unused[3];
};

// One group of the model, rotated by each quarter-turn.
struct TileMesh {
    RenderGroupVertex* vertices[TILE_QUARTER_TURNS];
    int32_t vertexCount;
};

struct TileType {
    uint8_t flags[2];
    CModel* model;  // null: the row is not defined
    uint8_t category;
    float height;  // top of the model in world units
    char name[TILE_NAME_LENGTH];
    CollisionVertex* collisionVertices[TILE_QUARTER_TURNS];
    CollisionTriangle* collisionTriangles;
    int32_t collisionTriangleCount;
    int32_t collisionVertexCount;
    int8_t extraIndex;
    float sizes[2];
    float footprint[TILE_QUARTER_TURNS][6];  // min x, y, z, max x, y, z in model units
    float placementPoints[TILE_PLACEMENT_POINTS][3];
    TileMesh meshA;  // group 0
    TileMesh meshB;  // group 1
    TileMesh meshD;  // group 4
    TileMesh meshC;  // group 3: what a destroyed building leaves
};

extern TileType TileTypes[TILE_TYPE_ROWS];
// Rows that were given meshes: every defined row but the empty building.
extern int32_t TileTypeCount;

// One row of the start-up fill.
struct TileTypeDefinition {
    const char* name;
    const char* modelFile;  // in TILE_MODEL_FOLDER
    uint8_t category;
};
extern const TileTypeDefinition TileTypeDefinitions[TILE_TYPE_DEFINED_ROWS];

inline bool TileTypeDefined(int type) { return type >= 0 && type < TILE_TYPE_ROWS && TileTypes[type].model != nullptr; }

// Defines rows 0 .. 121 from TileTypeDefinitions. Runs once at start-up, after the
// package archive is open and before any map is loaded or made.
void FillTileTypes();

// Defines one row: loads its model and makes its meshes. A row outside the table
// or already defined is refused with a log line.
void SetupTileType(int row, const char* modelPath, uint8_t flag1, uint8_t flag2, uint8_t category, const char* name,
                   int8_t extraIndex, float size1, float size2);

// Frees every row's model and meshes; the table is empty afterwards.
void ReleaseTileTypes();

// The texture named by the first material of the row's model ("" when none).
const char* TileTextureName(int type);
