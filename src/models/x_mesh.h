// Plain (unskinned) meshes read from ".x" files into the engine's mesh layout:
// position, normal and one texture coordinate (32 bytes a vertex), every mesh
// of the file placed by its frames and drawn whole. The sun's sphere is one.
#pragma once

#include <cstdint>
#include <vector>

#include "models/x_file.h"
#include "platform/gfx/device.h"

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertices are 32 bytes");

// The vertices and triangles of every mesh of a file, each moved by its
// frame and the frames above it (normals computed by the reader when absent).
struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};
// False when the file holds no triangles.
bool BuildMeshGeometry(const XFileData& data, MeshGeometry* out);

class CXMesh {
public:
    CXMesh() = default;
    ~CXMesh() { Release(); }
    CXMesh(const CXMesh&) = delete;
    CXMesh& operator=(const CXMesh&) = delete;

    // Makes the device buffers for the geometry (16-bit indices when they reach
    // every vertex, else 32-bit); 0 or the device's failure code, with nothing held.
    int32_t Create(gfx::Device* device, const MeshGeometry& geometry);
    void Release();
    bool Ready() const { return m_vertices && m_indices && m_declaration; }
    // Draws every triangle in the current pass.
    void Draw(gfx::Device* device) const;

    uint32_t m_vertexCount = 0, m_triangleCount = 0;

private:
    gfx::VertexBuffer* m_vertices = nullptr;
    gfx::IndexBuffer* m_indices = nullptr;
    gfx::VertexDeclaration* m_declaration = nullptr;
};

// Reads a ".x" file (from the disk or the package) into a mesh on the device.
// 0 on success; a refused or missing file, or one without triangles, logs why
// and gives the failure code with the mesh left empty.
int32_t LoadMesh(gfx::Device* device, const char* path, CXMesh* out);
