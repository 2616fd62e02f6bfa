// The 56-byte vertex of the terrain chunks, the roads and the environment objects.
#pragma once

struct TerrainVertex {
    float position[3];
    float uv0[2];
    float normal[3];
    float tangent[4];
    float uv1[2];
};

static_assert(sizeof(TerrainVertex) == 56, "terrain vertices are 56 bytes");
