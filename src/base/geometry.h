// Distances with the table square root, angle conversions, matrix set-up and
// vector transforms: the small maths every subsystem shares.
#pragma once

#include "base/geometry_types.h"

// Builds the square-root table. It is also built before main, so FastSqrt is
// usable from any static constructor; calling this again changes nothing.
void InitFastSqrtTables();

// Square root from a 256-entry table: 7 mantissa bits, never above the true
// value and at most about 1.2 % below it. 0 (and anything not above 0) gives 0.
float FastSqrt(float x);

// The per-axis differences (second point minus first) of the last
// GetDistance or GetPointDistance call; valid right after that call only.
extern Vec3 LastDistanceDelta;

float GetDistance(float x1, float y1, float z1, float x2, float y2, float z2);
float GetPointDistance(float x1, float y1, float z1, float x2, float y2, float z2);

float DegreesToRadians(float degrees);
float RadiansToDegrees(float radians);

// All zero, diagonal 1.
Matrix4x4* MatrixIdentity(Matrix4x4* matrix);
void MatrixIdentityInPlace(Matrix4x4* matrix);

// Writes the upper 3 x 3 rotation for the angles (x, y, z) in radians; the
// fourth row and column keep their values.
void MatrixRotationEuler(Matrix4x4* matrix, const Vec3* angles);

// (x, y, z, 1) times the matrix, in place; writes all four components.
void TransformVector4(const Matrix4x4* matrix, Vec4* vector);
// (x, y, z) times the upper 3 x 3, in place; w becomes 1.
void TransformNormal(const Matrix4x4* matrix, Vec4* vector);

float Vec3Length(const Vec3* v);
// Scales to length 1; a zero vector stays zero.
void Vec3Normalize(Vec3* v);

void SetIdentityQuaternion(Quaternion* q);

// Heading in degrees from the second point to the first, 0 to 360.
float HeadingDegrees(float x1, float z1, float x2, float z2);
