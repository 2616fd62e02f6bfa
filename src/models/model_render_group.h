// Appends one group of a model, placed in the world, to a render group's vertex
// buffer: the sky and weather layers are filled this way every frame.
#pragma once

#include "base/geometry_types.h"

class CModel;

// Adds group `modelGroup` of `model` to render group `renderGroup` (0 .. 255) in
// the engine's current buffer slot. Corners are placed as CopyModelToVertexArray
// places them, except that normals keep their z; every texture pair gets (s, t).
// A group named with a leading '_' adds nothing. Each refusal (group index out
// of range, too little room with 10 vertices always kept free, no vertex buffer)
// is one console line and leaves the render group's vertices unchanged.
void AddToRenderGroup(int renderGroup, const CModel* model, float tx, float ty, float tz, float sx, float sy, float sz,
                      int modelGroup, const Matrix4x4* matrix, float r, float g, float b, float a);
