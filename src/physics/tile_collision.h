// Static collision of the city's tiles: one shared triangle mesh per tile type
// and quarter-turn, made from the type's collision set, and one fixed body per
// cell standing on the ground height under the cell.
#pragma once

#include <cstdint>

#include "city/tile_types.h"
#include "platform/physkit/shape.h"

class CCity;
struct HeightGrid;

struct TileMeshCacheEntry {
    phys::Shape* shape;
    // The collision set the entry was made from; a changed set makes a new mesh.
    const CollisionVertex* source;
    int32_t triangleCount;
    bool refused;  // the set is broken: no mesh, and no second log line
};

extern TileMeshCacheEntry TileMeshShapeCache[TILE_TYPE_ROWS][TILE_QUARTER_TURNS];

// A cell's quarter-turn from its rotation in degrees: 0 .. 3, whole turns wrapped.
int TileQuarterTurn(float rotation);
// The shared mesh of a tile type turned by a quarter-turn, made on first use;
// null when the type has no collision set or its set is broken.
phys::Shape* GetTileCollisionMesh(int type, int quarterTurn);
// Adds one fixed body for each cell whose type has a collision set; returns the
// number of bodies added. The caller holds the world's write mark.
int32_t AddCityTileCollision(const CCity* city, const HeightGrid* heights);
// Releases every cached tile mesh (shutdown).
void ReleaseTileMeshCache();
