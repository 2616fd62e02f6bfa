// 4 x 4 float matrices for row vectors, row-major: a point p maps to p x M and
// the translation sits in m[12], m[13], m[14]. Every operation takes its
// operands by pointer and changes the first or the named one in place.
#pragma once

// Writes only the upper-left 3 x 3 block with the rotation for Euler angles
// (x, y, z) in radians; the fourth row and column keep their values.
void MatrixRotationEuler(float* m, const float* angles);
// B becomes A x B, both taken as affine (their last columns are ignored and the
// result's is 0, 0, 0, 1): a point moves by A first, then by B.
void MatrixMultiply(const float* a, float* b);
void MatrixIdentity(float* m);
void MatrixCopy(float* dest, const float* src);
void MatrixSetTranslation(float* m, const float* v);
void MatrixSetInverseTranslation(float* m, const float* v);
// v = v - translation.
void MatrixInverseTranslateVector(const float* m, float* v);
// v times the transpose of the rotation block: the inverse rotation for an orthonormal block.
void MatrixInverseRotateVector(const float* m, float* v);
// Writes the transpose of the block MatrixRotationEuler writes for the same angles.
void MatrixRotationEulerInverse(float* m, const float* angles);
void MatrixRotationEulerDegrees(float* m, const float* degrees);
void MatrixRotationEulerInverseDegrees(float* m, const float* degrees);
// (x, y, z, 1) times the full matrix; writes x, y, z and, when w is given, w.
void TransformVector4(const float* m, float* v, float* w = nullptr);
// (x, y, z) times the upper 3 x 3.
void TransformNormal(const float* m, float* v);

// The degree conversion of the joint code.
constexpr float MODEL_PI = 3.141592653589f;
