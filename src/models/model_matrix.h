// The 4 x 4 matrix operations of the joint code, over the shared geometry
// types (row-major for row vectors: a point p maps to p x M, the translation in
// the fourth row). Every operation takes its operands by pointer and changes the
// first or the named one in place. MatrixRotationEuler, MatrixIdentity and the
// vector transforms are the shared ones of engine/geometry.h.
#pragma once

#include "base/geometry.h"
#include "base/geometry_types.h"

// B becomes A x B, both taken as affine (their last columns are ignored and the
// result's is 0, 0, 0, 1): a point moves by A first, then by B.
void MatrixMultiply(const Matrix4x4* a, Matrix4x4* b);
void MatrixCopy(Matrix4x4* dest, const Matrix4x4* src);
void MatrixSetTranslation(Matrix4x4* m, const Vec3* v);
void MatrixSetInverseTranslation(Matrix4x4* m, const Vec3* v);
// v = v - translation.
void MatrixInverseTranslateVector(const Matrix4x4* m, Vec3* v);
// v times the transpose of the rotation block: the inverse rotation for an orthonormal block.
void MatrixInverseRotateVector(const Matrix4x4* m, Vec3* v);
// Writes the transpose of the block MatrixRotationEuler writes for the same angles.
void MatrixRotationEulerInverse(Matrix4x4* m, const Vec3* angles);
void MatrixRotationEulerDegrees(Matrix4x4* m, const Vec3* degrees);
void MatrixRotationEulerInverseDegrees(Matrix4x4* m, const Vec3* degrees);

// The degree conversion of the joint code.
constexpr float MODEL_PI = 3.141592653589f;
