#include "render/scene_sun_mesh.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kVertices = (SUN_SPHERE_RINGS + 1) * (SUN_SPHERE_SEGMENTS + 1);
constexpr int kTriangles = SUN_SPHERE_RINGS * SUN_SPHERE_SEGMENTS * 2;

struct SunVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(SunVertex) == 32, "the sun's vertices are 32 bytes");

gfx::VertexBuffer* SunVertices = nullptr;
gfx::IndexBuffer* SunIndices = nullptr;
gfx::VertexDeclaration* SunDeclaration = nullptr;

template <class T, class Buffer>
bool Fill(Buffer* buffer, const T* data, size_t bytes) {
    void* out = nullptr;
    if (gfx::Failed(buffer->Lock(0, 0, &out, 0)) || !out) return false;
    std::memcpy(out, data, bytes);
    buffer->Unlock();
    return true;
}

}  // namespace

bool CreateSunMesh(gfx::Device* device) {
    ReleaseSunMesh();
    if (!device) return false;
    static SunVertex vertices[kVertices];
    static uint16_t indices[kTriangles * 3];
    int v = 0;
    for (int r = 0; r <= SUN_SPHERE_RINGS; ++r) {
        float theta = 3.14159265f * float(r) / SUN_SPHERE_RINGS;
        for (int s = 0; s <= SUN_SPHERE_SEGMENTS; ++s) {
            float phi = 6.2831853f * float(s) / SUN_SPHERE_SEGMENTS;
            float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            vertices[v++] =
                SunVertex{{x, y, z}, {x, y, z}, {float(s) / SUN_SPHERE_SEGMENTS, float(r) / SUN_SPHERE_RINGS}};
        }
    }
    int i = 0;
    for (int r = 0; r < SUN_SPHERE_RINGS; ++r)
        for (int s = 0; s < SUN_SPHERE_SEGMENTS; ++s) {
            uint16_t a = uint16_t(r * (SUN_SPHERE_SEGMENTS + 1) + s), b = uint16_t(a + SUN_SPHERE_SEGMENTS + 1);
            const uint16_t quad[6] = {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)};
            for (uint16_t q : quad) indices[i++] = q;
        }
    static const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 24, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
    };
    bool made = !gfx::Failed(device->CreateVertexBuffer(sizeof vertices, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed,
                                                        &SunVertices)) &&
                !gfx::Failed(device->CreateIndexBuffer(sizeof indices, gfx::kUsageWriteOnly, gfx::Format::Index16,
                                                       gfx::Pool::Managed, &SunIndices)) &&
                !gfx::Failed(device->CreateVertexDeclaration(elements, 3, &SunDeclaration)) &&
                Fill(SunVertices, vertices, sizeof vertices) && Fill(SunIndices, indices, sizeof indices);
    if (!made) ReleaseSunMesh();
    return made;
}

void ReleaseSunMesh() {
    if (SunVertices) SunVertices->Release();
    if (SunIndices) SunIndices->Release();
    if (SunDeclaration) SunDeclaration->Release();
    SunVertices = nullptr;
    SunIndices = nullptr;
    SunDeclaration = nullptr;
}

bool SunMeshReady() { return SunVertices && SunIndices && SunDeclaration; }

void DrawSunMesh(gfx::Device* device) {
    if (!device || !SunMeshReady()) return;
    device->SetVertexDeclaration(SunDeclaration);
    device->SetStreamSource(0, SunVertices, 0, sizeof(SunVertex));
    device->SetIndices(SunIndices);
    device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, 0, 0, kVertices, 0, kTriangles);
    device->SetVertexDeclaration(nullptr);
    device->SetIndices(nullptr);
}
