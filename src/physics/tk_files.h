// The physics text files (".tk"): whitespace-separated numbers. A point list is
// a count and that many points of three numbers; a mesh file is a point list,
// then a triangle count and three vertex indices per triangle, and may end with
// a line of sixteen numbers: the mesh body's 4 x 4 transform (rows, the last
// one the position). These are outside input: a malformed file is refused with
// a logged reason naming `source`.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "platform/physkit/body.h"
#include "platform/physkit/shape.h"

constexpr int TK_POINT_LIMIT = 1 << 20;  // points or triangles a file may hold
constexpr float TK_DEFAULT_MESH_RADIUS = 0.05f;

// Reads a count and that many points, each multiplied per axis by `scale`.
// False (and `points` empty) when the count or a point is missing, negative,
// above the limit or not a finite number.
bool ReadPointList(std::istream& in, const Vec3& scale, const char* source, std::vector<Vec3>* points);

struct TkMesh {
    std::vector<Vec3> vertices;
    std::vector<int32_t> indices;  // three per triangle
    bool hasTransform;
    float transform[16];
};
// Reads a whole mesh file: the points scaled per axis, the triangles (each index
// within the points) and the transform when the file ends with sixteen numbers
// (its upper 3 x 3 must be a rotation).
bool ReadTkMesh(std::istream& in, const Vec3& scale, const char* source, TkMesh* mesh);

// A static mesh shape of a ".tk" mesh file; a radius not above 0 takes 0.05.
// Null when the file is refused.
phys::Shape* LoadTkMeshShape(std::istream& in, const Vec3& scale, float radius, const char* source);
// A fixed body on the file's mesh, placed by the file's transform moved by
// `offset` (no transform: at the offset, unturned). Null when refused.
phys::Body* CreateTkMeshBody(std::istream& in, const Vec3& scale, const Vec3& offset, const char* source);
