#include "render/particle_quads.h"

#include <cmath>
#include <cstddef>
#include <cstring>

BillboardBatch BillboardVertexArray{};

namespace {

// A vertex is written as three 16-byte blocks and one float: position and nx;
// ny, nz, colour, u0; v0, u1, v1, u2; v2. Only the position and the first
// coordinate pair differ between a quad's corners.
typedef float Block __attribute__((vector_size(16)));
typedef uint32_t BlockBits __attribute__((vector_size(16)));
typedef int32_t BlockInts __attribute__((vector_size(16)));
static_assert(offsetof(RenderGroupVertex, ny) == 16 && offsetof(RenderGroupVertex, v0) == 32 &&
                  offsetof(RenderGroupVertex, v2) == 48,
              "a vertex is three blocks and a float");

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline void PutCorner(RenderGroupVertex* out, Block position, uint32_t colour, float u, float v) {
    const Block second = (Block)(BlockBits{Bits(1.0f), 0u, colour, Bits(u)});
    const Block third{v, 0.0f, 0.0f, 0.0f};
    char* bytes = reinterpret_cast<char*>(out);
    std::memcpy(bytes, &position, sizeof position);
    std::memcpy(bytes + 16, &second, sizeof second);
    std::memcpy(bytes + 32, &third, sizeof third);
    out->v2 = 0.0f;
}

}  // namespace

uint32_t ColourToArgb(float r, float g, float b, float a) {
    // Each channel 0 .. 1 as 0 .. 255, rounded; below 0 and NaN give 0, 1 and
    // above 255. The four channels go through the same steps side by side.
    const Block colour{a, r, g, b}, zero{}, one{1.0f, 1.0f, 1.0f, 1.0f};
    Block clamped = colour > zero ? colour : zero;
    clamped = clamped < one ? clamped : one;
    const BlockInts bytes = __builtin_convertvector(clamped * 255.0f + 0.5f, BlockInts);
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

bool AddBillboardQuad(const float p[3], const float q[3], float halfWidth, uint32_t colour, const QuadRect& rect,
                      const float eye[3]) {
    BillboardBatch& batch = BillboardVertexArray;
    if (batch.pending < 0) batch.pending = 0;
    if (batch.pending + 6 > BILLBOARD_VERTEX_LIMIT) return false;
    // The side vector: across the line p-q, square to the line from the quad's
    // middle to the eye.
    const float mid0 = (p[0] + q[0]) * 0.5f, mid1 = (p[1] + q[1]) * 0.5f, mid2 = (p[2] + q[2]) * 0.5f;
    const float d0 = q[0] - mid0, d1 = q[1] - mid1, d2 = q[2] - mid2;
    const float e0 = eye[0] - mid0, e1 = eye[1] - mid1, e2 = eye[2] - mid2;
    float r0 = d1 * e2 - d2 * e1, r1 = d2 * e0 - d0 * e2, r2 = d0 * e1 - d1 * e0;
    const float length = std::sqrt(r0 * r0 + r1 * r1 + r2 * r2);
    // A quad seen end-on or of no length has no side: it is drawn as a sliver.
    const float scale = length > 0.0f ? halfWidth / length : 0.0f;
    r0 *= scale;
    r1 *= scale;
    r2 *= scale;
    // Two triangles over four corners: p+r, p-r, q+r and p-r, q+r, q-r.
    const Block side{r0, r1, r2, 0.0f}, from{p[0], p[1], p[2], 0.0f}, to{q[0], q[1], q[2], 0.0f};
    const Block fromOut = from + side, fromIn = from - side, toOut = to + side, toIn = to - side;
    RenderGroupVertex* v = batch.vertices + batch.pending;
    PutCorner(v + 0, fromOut, colour, rect.uMin, rect.vMin);
    PutCorner(v + 1, fromIn, colour, rect.uMin, rect.vMax);
    PutCorner(v + 2, toOut, colour, rect.uMax, rect.vMin);
    PutCorner(v + 3, fromIn, colour, rect.uMin, rect.vMax);
    PutCorner(v + 4, toOut, colour, rect.uMax, rect.vMin);
    PutCorner(v + 5, toIn, colour, rect.uMax, rect.vMax);
    batch.pending += 6;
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
