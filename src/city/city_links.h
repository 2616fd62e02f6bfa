// What the city needs of the subsystems around it: the terrain's height bytes,
// the render groups, the sky, the terrain's drawing, explosions and the particle
// emitter. Their owners fill these in when they set up; a link left empty is
// skipped.
#pragma once

#include <cstdint>

#include "city/height_grid.h"

constexpr int CITY_RENDER_GROUP_COUNT = 256;

struct CityLinks {
    // The terrain's ground heights; tile (x, y) stands on the point TileHeightIndex names.
    HeightGrid* heights = nullptr;
    // The vertex-limit value that each of the 256 render groups carries in map files.
    int32_t (*getRenderGroupValue)(int group) = nullptr;
    void (*setRenderGroupValue)(int group, int32_t value) = nullptr;
    // The render group whose texture has this name; 0 when none has.
    int (*findTileMeshByName)(const char* textureName) = nullptr;
    // Marks every terrain chunk for rebuilding.
    void (*clearTerrainChunkFlags)() = nullptr;
    // Marks the grid points (x0 .. x1, z0 .. z1) whose heights changed; the next
    // draw rebuilds only what depends on them.
    void (*markTerrainPointsStale)(int32_t x0, int32_t z0, int32_t x1, int32_t z1) = nullptr;
    // Rebuilds the terrain from the heights.
    void (*buildTerrain)() = nullptr;
    // Draws the visible terrain chunks; once a frame.
    void (*renderTerrainChunks)() = nullptr;
    // Refills the sky and weather groups around the camera value (stored negated).
    void (*addSkyToRenderGroups)(const float cameraValue[3], float radius) = nullptr;
    // An explosion with its area damage at a world point.
    void (*explosion)(float x, float y, float z, float radius) = nullptr;
    // Emits one smoke particle at a world position with an RGBA colour and a size.
    void (*emitSmoke)(const float position[3], const float colour[4], float size) = nullptr;
};

extern CityLinks CityServices;
