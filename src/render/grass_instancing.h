// The instanced grass and environment-object buffers: 64 copies of a model's
// triangles as a plain triangle list of 56-byte vertices, copy k carrying
// instance number k, so one draw places up to 64 copies from a position array.
// Filled once per terrain build.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

class CModel;

constexpr int INSTANCE_COPIES = 64;

// Triangles of one copy in each buffer, 0 while not built.
struct InstancedModels {
    int32_t grassTriangles;
    int32_t objectTriangles[3];  // bush, tree, rock
};
extern InstancedModels g_instancedModels;

// Fills `buffer` with 64 copies of the model's triangles, leaving out groups whose
// name begins with '*' when `skipStarGroups`. Returns the triangles of one copy;
// -1 (logged, nothing written) when the model, the buffer or its room is missing
// or the buffer will not lock.
int32_t FillInstancedModel(const CModel* model, gfx::VertexBuffer* buffer, bool skipStarGroups);
// The grass buffer from the grass model (every group).
int32_t BuildInstancedGrass(const CModel* model, gfx::VertexBuffer* buffer);
// An environment-object buffer from the type's model ('*' groups left out).
int32_t BuildInstancedTreeVB(const CModel* model, gfx::VertexBuffer* buffer);
// The grass and the bush, tree and rock buffers of the terrain build.
void BuildInstancedBuffers();
