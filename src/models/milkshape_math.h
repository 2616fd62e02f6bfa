// Rotations of the instanced-infantry model: 3 x 4 matrices for column vectors
// (p' = R p + t, the translation in the fourth column) and the shared quaternion (x, y, z, w).
#pragma once

#include "base/geometry_types.h"

struct Matrix3x4 {
    float m[3][4];
};

void Matrix3x4Identity(Matrix3x4& out);
// Rotation from Euler angles in radians; the fourth column is zero.
void EulerToMatrix3x4(const float* angles, Matrix3x4& out);
void EulerToQuaternion(const float* angles, Quaternion& out);
void QuaternionToMatrix3x4(const Quaternion& q, Matrix3x4& out);
// Spherical interpolation along the shorter arc; the result is not renormalised.
void QuaternionInterpolate(const Quaternion& p, const Quaternion& q, float s, Quaternion& out);
// out = a x b: b's transform first, then a's.
void Matrix3x4Concat(const Matrix3x4& a, const Matrix3x4& b, Matrix3x4& out);
// Rotation, then translation.
void Matrix3x4Transform(const Matrix3x4& m, const float* p, float* out);
// Rotation only.
void Matrix3x4Rotate(const Matrix3x4& m, const float* v, float* out);
// The transposed rotation: the inverse of the rotation for an orthonormal block.
void Matrix3x4InverseRotate(const Matrix3x4& m, const float* v, float* out);
// Rᵀ (p - t): the inverse of the whole transform for an orthonormal block.
void Matrix3x4InverseTransform(const Matrix3x4& m, const float* p, float* out);
