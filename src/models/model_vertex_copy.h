// Copies a model's triangles, optionally posed by its joints, into a caller's
// array of scene vertices: vehicles, robots and props build their buffers this way.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "base/scene_vertex.h"
#include "models/model_placement.h"

class CModel;

// Writes the triangles of one group (or of every group for groupIndex -1) from
// *count on and advances it; groups named with a leading '_' are skipped. The
// model's z axis is mirrored after rotation (the rotation block of `matrix`) and
// scale, then the translation is added. With skin set, bound vertices are posed
// by their joint's current pose. A group that would not fit in `capacity`
// vertices stops the copy with a log line; nothing is written past the array.
void CopyModelToVertexArray(const CModel* model, RenderGroupVertex* vertices, int* count, int capacity, float tx,
                            float ty, float tz, float sx, float sy, float sz, int groupIndex, uint8_t skin,
                            const Matrix4x4* matrix, float r, float g, float b, float a);
