// The scene vertex of the render groups, also used by every array of world-space
// triangles that ends up in one: model copies, tile meshes, water and billboards.
// A plain record, so the simulation's tile meshes and the drawing share it.
#pragma once

#include <cstdint>

// Position, normal, diffuse colour (ARGB) and three coordinate pairs: 52 bytes.
struct RenderGroupVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
    float u2, v2;
};
static_assert(sizeof(RenderGroupVertex) == 52, "render-group vertices are 52 bytes");
