// The shared batch of camera-facing quads that particles, light shafts, headlight
// beams and tracers are drawn from: one static array of 40,000 scene vertices,
// drawn from memory as triangle lists in batches.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/render_group_vertex.h"

constexpr int BILLBOARD_VERTEX_LIMIT = 40000;

struct BillboardBatch {
    RenderGroupVertex vertices[BILLBOARD_VERTEX_LIMIT];
    int32_t pending;    // vertices waiting to be drawn
    int32_t quadCount;  // quads added since the counter was last cleared
};
extern BillboardBatch BillboardVertexArray;

struct QuadRect {
    float uMin, vMin, uMax, vMax;
};
constexpr QuadRect FULL_QUAD_RECT{0.0f, 0.0f, 1.0f, 1.0f};

// Four colour floats as an ARGB value, each clamped to 0 .. 1, x 255 + 0.5.
uint32_t ColourToArgb(float r, float g, float b, float a);

// Adds the quad between ends `p` and `q` with half width `halfWidth`, turned
// about the line p-q toward `eye`: six vertices, normal up, the colour and the
// rectangle's coordinates in the first pair. Returns false, adding nothing, when
// the batch has no room for six more vertices.
bool AddBillboardQuad(const float p[3], const float q[3], float halfWidth, uint32_t colour, const QuadRect& rect,
                      const float eye[3]);
// Draws the pending vertices as one triangle list (stride 52) and empties the batch.
void DrawBillboardBatch(gfx::Device* device);
