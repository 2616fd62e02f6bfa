// The world's ring of 250 ground decals and its ring of 700 tyre-track points.
// Both rings are written at a wrapping index that overwrites whatever the slot
// held; nothing is written before start-up has begun.
#pragma once

#include <cstdint>

constexpr int WORLD_DECAL_COUNT = 250;
constexpr int WORLD_TYRE_TRACK_COUNT = 700;
constexpr int DECAL_CORNER_LIMIT = 6;
constexpr int DECAL_KIND_COUNT = 10;         // 0 bullet hole, 1 and 3 scorch, 2 blood, 4..9 gang symbols
constexpr float DECAL_GROUND_REACH = 10.0f;  // farther above or below the ground a decal is dropped
constexpr float DECAL_LIFT = 0.5f;           // corners sit this far above the ground

struct DecalTriangle {
    uint16_t corners[3];
    int8_t kind;
};

struct Decal {
    uint8_t active;
    int32_t kind;  // -1 after a reset
    float normal[3];
    int32_t vertexCount;
    int32_t triangleCount;
    float positions[DECAL_CORNER_LIMIT][3];
    float texCoords[DECAL_CORNER_LIMIT][2];
    float colours[DECAL_CORNER_LIMIT][4];
    DecalTriangle triangles[DECAL_CORNER_LIMIT];
};

struct TyreTrackPoint {
    float x, y, z;
    TyreTrackPoint* next;      // the point that continued this one, or null
    TyreTrackPoint* previous;  // the point this one continues, or null
};

// Clears every decal and tyre-track point and both write indexes.
void ResetDecals();
void ResetTyreTracks();
// Fits a square decal of `kind` to the ground around `position`: four corners
// 0.5 above the terrain. A centre more than 10 units from the ground leaves the
// slot free. A placed decal also becomes one of the city's smoke points.
void BuildDecalGeometry(Decal* decal, const float position[3], float sizeX, float sizeZ, int32_t kind);
// Builds a decal at the ring's write index and advances it (0 after 249); only
// once start-up has begun.
void AddDecal(float x, float y, float z, float sizeX, float sizeZ, int32_t kind);
// Adds a tyre-track point after `previous` (null starts a new strip) at the ring's
// write index (0 after 699) and returns it; null before start-up. A `previous`
// whose slot has since been taken by another strip starts a new strip instead.
TyreTrackPoint* AddTyreTrack(TyreTrackPoint* previous, float x, float y, float z);
