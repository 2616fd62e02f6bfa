// Copies a model's triangles, optionally posed by its joints, into a caller's
// array of scene vertices: vehicles, robots and props build their buffers this way.
#pragma once

#include <cstdint>

#include "engine/geometry_types.h"

class CModel;

// The 52-byte scene vertex (position, normal, ARGB colour, three texture-coordinate pairs).
struct ModelSceneVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float tex0[2];
    float tex1[2];
    float tex2[2];
};
static_assert(sizeof(ModelSceneVertex) == 52, "the scene vertex is 52 bytes");

// Four 0..1 floats as ARGB: each clamped, times 255, plus 0.5, truncated.
uint32_t PackModelColour(float r, float g, float b, float a);

// Writes the triangles of one group (or of every group for groupIndex -1) from
// *count on and advances it; groups named with a leading '_' are skipped. The
// model's z axis is mirrored after rotation (the rotation block of `matrix`) and
// scale, then the translation is added. With skin set, bound vertices are posed
// by their joint's current pose. A group that would not fit in `capacity`
// vertices stops the copy with a log line; nothing is written past the array.
void CopyModelToVertexArray(const CModel* model, ModelSceneVertex* vertices, int* count, int capacity, float tx,
                            float ty, float tz, float sx, float sy, float sz, int groupIndex, uint8_t skin,
                            const Matrix4x4* matrix, float r, float g, float b, float a);
