#include "render/particle_quads.h"

#include <cmath>

BillboardBatch BillboardVertexArray{};

namespace {

uint32_t Channel(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

uint32_t ColourToArgb(float r, float g, float b, float a) {
    return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

bool AddBillboardQuad(const float p[3], const float q[3], float halfWidth, uint32_t colour, const QuadRect& rect,
                      const float eye[3]) {
    BillboardBatch& batch = BillboardVertexArray;
    if (batch.pending < 0) batch.pending = 0;
    if (batch.pending + 6 > BILLBOARD_VERTEX_LIMIT) return false;
    float mid[3], d[3], e[3], r[3];
    for (int k = 0; k < 3; ++k) {
        mid[k] = (p[k] + q[k]) * 0.5f;
        d[k] = q[k] - mid[k];
        e[k] = eye[k] - mid[k];
    }
    Cross(d, e, r);
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // A quad seen end-on or of no length has no side: it is drawn as a sliver.
    const float scale = length > 0.0f ? halfWidth / length : 0.0f;
    for (float& c : r) c *= scale;
    struct Corner {
        const float* end;
        float sign;
        float u, v;
    };
    const Corner corners[6] = {{p, 1.0f, rect.uMin, rect.vMin}, {p, -1.0f, rect.uMin, rect.vMax},
                               {q, 1.0f, rect.uMax, rect.vMin}, {p, -1.0f, rect.uMin, rect.vMax},
                               {q, 1.0f, rect.uMax, rect.vMin}, {q, -1.0f, rect.uMax, rect.vMax}};
    for (const Corner& c : corners) {
        RenderGroupVertex& v = batch.vertices[batch.pending++];
        v = RenderGroupVertex{};
        v.x = c.end[0] + c.sign * r[0];
        v.y = c.end[1] + c.sign * r[1];
        v.z = c.end[2] + c.sign * r[2];
        v.ny = 1.0f;
        v.colour = colour;
        v.u0 = c.u;
        v.v0 = c.v;
    }
    ++batch.quadCount;
    return true;
}

void DrawBillboardBatch(gfx::Device* device) {
    BillboardBatch& batch = BillboardVertexArray;
    if (batch.pending >= 3 && device)
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, batch.pending / 3, batch.vertices,
                                sizeof(RenderGroupVertex));
    batch.pending = 0;
}
