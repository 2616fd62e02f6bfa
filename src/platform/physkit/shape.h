// Collision shapes. Every Create* function returns a new shape holding one
// reference (the caller's), or null after reporting why it could not make one.
// A shape may be shared by any number of bodies; each body holds a reference.
#pragma once

#include <cstdint>

#include "platform/physkit/object.h"
#include "platform/physkit/types.h"

namespace phys {

enum class ShapeKind { Box, Sphere, Capsule, ConvexHull, TriangleMesh, ScaledMesh, HeightField };

// The default convex radius: the skin kept around convex shapes and triangles.
constexpr float DEFAULT_CONVEX_RADIUS = 0.05f;

class Shape : public Object {
public:
    virtual ShapeKind Kind() const = 0;
    // Number of hull vertices for a convex hull, 0 for every other kind.
    virtual int VertexCount() const = 0;
};

Shape* CreateBoxShape(const Vec3& halfExtents, float convexRadius);
Shape* CreateSphereShape(float radius);
// A capsule between two end points with the given radius.
Shape* CreateCapsuleShape(const Vec3& a, const Vec3& b, float radius);
// The convex hull of `count` points (x, y, z each); duplicates and inner points are
// dropped, so VertexCount() gives the hull's own vertices.
Shape* CreateConvexHullShape(const Vec3* points, int count, float convexRadius);
// A static mesh of `triangleCount` triangles, three vertex indices each, over
// `vertexCount` vertices. The shape keeps its own copy of the data.
Shape* CreateTriangleMeshShape(const Vec3* vertices, int vertexCount, const int32_t* indices, int triangleCount,
                               float radius);
// A triangle mesh shape scaled per axis; the mesh stays shared.
Shape* CreateScaledMeshShape(Shape* mesh, const Vec3& scale);

// A grid of heights: sample (x, z) lies at (x * scale.x, samples[x * zResolution + z]
// * scale.y, z * scale.z) in the shape's own space, so sample (0, 0) is at the body's
// position. Every cell is split into two triangles along the diagonal from sample
// (x, z + 1) to sample (x + 1, z). The last sample row and column belong to the
// field (the field reaches one step past them at their heights, so points on its
// far edges are inside). The shape keeps its own copy of the heights.
struct HeightFieldDesc {
    int xResolution = 0;
    int zResolution = 0;
    const float* samples = nullptr;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};
Shape* CreateHeightFieldShape(const HeightFieldDesc& desc);

}  // namespace phys
