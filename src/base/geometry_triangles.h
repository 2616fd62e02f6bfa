// Triangle normals and tangents, ray and point tests.
#pragma once

#include "base/geometry_types.h"

// normalise((p1 - p2) x (p2 - p3)).
void TriangleNormal(Vec3* out, const Vec3* p1, const Vec3* p2, const Vec3* p3);

// The tangent of triangle a, b, c with texture coordinates uvA, uvB, uvC; w
// carries the handedness (-1 when (normal x tangent) . binormal < 0, else 1).
// Degenerate texture coordinates give the tangent (1, 0, 0).
void ComputeTangentBinormal(const Vec3* a, const Vec3* b, const Vec3* c, const Vec2* uvA, const Vec2* uvB,
                            const Vec2* uvC, const Vec3* normal, Vec4* tangent);

// Both faces count. v0 is the corner the edges start from: edge1 = c2 - v0,
// edge2 = c1 - v0. On a hit returns true with the distance along the ray in
// *t and the barycentric values in *u and *v. A ray parallel to the plane
// (determinant below 0.0001) misses.
bool RayTriangleIntersect(const Vec3* c1, const Vec3* v0, const Vec3* c2, const Vec3* origin, const Vec3* direction,
                          float* t, float* u, float* v);

// Odd crossing count of a horizontal ray from the point over the three edges.
bool PointInTriangle(const Vec2* a, const Vec2* b, const Vec2* c, float x, float y);

// left <= x <= left + width and top <= y <= top + height.
bool PointInRect(float x, float y, float left, float top, float width, float height);
