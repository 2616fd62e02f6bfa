/*
 * Turns a parsed ".x" file into one vertex and index list on the graphics device. LoadMesh drives
 * the whole path: the reader fills an XFileData, BuildMeshGeometry merges its meshes into a single
 * MeshGeometry, and CXMesh::Create copies that into device buffers which Draw later submits in one
 * call. The geometry lives in ordinary memory and can be dropped once Create returns, while the
 * CXMesh owns its three device objects until Release.
 */
#include "models/x_mesh.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "models/multi_anim.h"

namespace {

// A frame's matrix in the file's space: its own, then its parents' in turn.
gfx::Matrix FrameToFile(const XFileData& data, int32_t frame) {
    // A mesh at the top of the file has frame -1, skips the loop and gets the identity, so its
    // vertices stay where the file put them.
    gfx::Matrix m = gfx::MatrixIdentity();
    // The reader refuses cycles and deep nesting; the count bounds the walk all the same.
    for (size_t steps = 0; frame >= 0 && size_t(frame) < data.frames.size() && steps <= data.frames.size(); ++steps) {
        // The order matters: the frame's own matrix applies first and each parent's after it. For
        // a hand below an arm the result is hand times arm.
        m = gfx::MatrixMultiply(m, data.frames[size_t(frame)].transform);
        frame = data.frames[size_t(frame)].parent;
    }
    return m;
}

// Works for vertex and index buffers alike, since both offer the same Lock and Unlock. The buffer
// must hold at least `bytes` bytes; nothing here checks it.
template <class Buffer>
bool Fill(Buffer* buffer, const void* data, size_t bytes) {
    void* out = nullptr;
    if (gfx::Failed(buffer->Lock(0, 0, &out, 0)) || !out) return false;
    std::memcpy(out, data, bytes);
    buffer->Unlock();
    return true;
}

}  // namespace

// Clears `out` first, so a geometry can be reused. The result can be false with vertices present,
// because only the indices decide it.
bool BuildMeshGeometry(const XFileData& data, MeshGeometry* out) {
    out->vertices.clear();
    out->indices.clear();
    for (const XMesh& mesh : data.meshes) {
        const gfx::Matrix place = FrameToFile(data, mesh.frame);
        // Each mesh counts its indices from 0, so they are shifted by the vertices already stored.
        // If the first mesh has 100 vertices, index 5 of the second becomes 105.
        const uint32_t base = static_cast<uint32_t>(out->vertices.size());
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            const Vec3 p = gfx::Vec3TransformCoord(mesh.positions[v], place);
            // Normals are directions and take no translation from the matrix, unlike the positions
            // above. A vertex without a normal gets one pointing along +Y.
            Vec3 n = v < mesh.normals.size() ? gfx::Vec3TransformNormal(mesh.normals[v], place) : Vec3{0, 1, 0};
            // A scaling frame changes a normal's length, so it is brought back to 1. A zero normal
            // is left alone, as it has no direction to scale.
            if (gfx::Vec3Length(n) > 0.0f) n = gfx::Vec3Normalize(n);
            const Vec2 uv = v < mesh.uvs.size() ? mesh.uvs[v] : Vec2{};
            out->vertices.push_back(MeshVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
        }
        for (uint32_t index : mesh.indices) out->indices.push_back(base + index);
    }
    return !out->indices.empty();
}

// Drops what the mesh held before, so a second Create does not leak the first one's buffers, and a
// failed one leaves the mesh empty.
int32_t CXMesh::Create(gfx::Device* device, const MeshGeometry& geometry) {
    Release();
    if (!device || geometry.indices.empty()) return gfx::kFail;
    // With 65535 vertices the highest index is 65534 and fits 16 bits; from 65536 vertices on the
    // 32-bit list is used as it is.
    const bool wide = geometry.vertices.size() > 0xFFFF;
    std::vector<uint16_t> narrow;
    if (!wide) narrow.assign(geometry.indices.begin(), geometry.indices.end());
    // `narrow` has to stay alive until the index buffer is filled below, since this pointer may
    // lead into it.
    const void* indexData = wide ? static_cast<const void*>(geometry.indices.data()) : narrow.data();
    const size_t indexBytes = geometry.indices.size() * (wide ? sizeof(uint32_t) : sizeof(uint16_t));
    const size_t vertexBytes = geometry.vertices.size() * sizeof(MeshVertex);
    // The offsets follow MeshVertex: three floats of position end at byte 12, three of normal at
    // 24, and two of texture coordinate at 32.
    static const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 24, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
    };
    // From here each step runs only if those before it succeeded, so `result` keeps the first
    // failure's code.
    int result =
        device->CreateVertexBuffer(uint32_t(vertexBytes), gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, &m_vertices);
    if (!gfx::Failed(result))
        result = device->CreateIndexBuffer(uint32_t(indexBytes), gfx::kUsageWriteOnly,
                                           wide ? gfx::Format::Index32 : gfx::Format::Index16, gfx::Pool::Managed,
                                           &m_indices);
    if (!gfx::Failed(result)) result = device->CreateVertexDeclaration(elements, 3, &m_declaration);
    if (!gfx::Failed(result) &&
        !(Fill(m_vertices, geometry.vertices.data(), vertexBytes) && Fill(m_indices, indexData, indexBytes)))
        result = gfx::kFail;
    // Some of the objects may exist already; Release frees those and skips the null ones.
    if (gfx::Failed(result)) {
        Release();
        return result;
    }
    m_vertexCount = static_cast<uint32_t>(geometry.vertices.size());
    m_triangleCount = static_cast<uint32_t>(geometry.indices.size() / 3);
    return 0;
}

// Can be called repeatedly, also on an empty mesh, because the pointers are nulled after their
// references are given back.
void CXMesh::Release() {
    if (m_vertices) m_vertices->Release();
    if (m_indices) m_indices->Release();
    if (m_declaration) m_declaration->Release();
    m_vertices = nullptr;
    m_indices = nullptr;
    m_declaration = nullptr;
    m_vertexCount = m_triangleCount = 0;
}

void CXMesh::Draw(gfx::Device* device) const {
    if (!device || !Ready()) return;
    device->SetVertexDeclaration(m_declaration);
    device->SetStreamSource(0, m_vertices, 0, sizeof(MeshVertex));
    device->SetIndices(m_indices);
    device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, 0, 0, int(m_vertexCount), 0, int(m_triangleCount));
    // Leaves neither this declaration nor these indices set for whatever draws next.
    device->SetVertexDeclaration(nullptr);
    device->SetIndices(nullptr);
}

int32_t LoadMesh(gfx::Device* device, const char* path, CXMesh* out) {
    out->Release();
    XFileData data;
    char reason[256];
    const int32_t read = ReadPackageXFile(path, &data, reason, sizeof reason);
    MeshGeometry geometry;
    // The geometry is built only from a file that was read, so the log quotes the reader's reason
    // or, failing that, the lack of triangles.
    if (read != 0 || !BuildMeshGeometry(data, &geometry)) {
        WriteLog("CGameEngine::[Refused mesh '%s': %s]", path, read != 0 ? reason : "no triangles");
        return X_RESULT_FAIL;
    }
    const int32_t result = out->Create(device, geometry);
    if (result != 0) ConsolePrint(&g_engineCore.m_console, "Failed to clone mesh in LoadMesh function");
    return result;
}
