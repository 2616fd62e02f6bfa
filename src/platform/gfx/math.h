// Vector, matrix and quaternion routines in the drawing layer's conventions:
// row vectors multiplied on the left (v' = v * M), row-major storage,
// left-handed coordinates, depth 0..1 after projection.
#pragma once

#include "platform/vectors.h"

namespace gfx {

using ::Vec2;
using ::Vec3;
using ::Vec4;

struct Quat {
    float x, y, z, w;
};

struct Plane {
    float a, b, c, d;
};

// m[row][col]; the translation sits in row 3.
struct Matrix {
    float m[4][4];
};

struct Viewport {
    int x, y, width, height;
    float minZ, maxZ;
};

float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
// A zero vector stays zero.
Vec3 Vec3Normalize(const Vec3& v);
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 Vec3CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);
// (x, y, z, 1) * m, not divided.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
// (x, y, z, 1) * m divided by w (w of 0 leaves the undivided result).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) * m.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);
// Object space to screen: world * view * projection, then the viewport
// (y grows downwards, z mapped into minZ..maxZ).
Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world);
// Screen back to object space; false when the combined matrix can't be inverted.
bool Vec3Unproject(const Vec3& screen, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world,
                   Vec3* out);

Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// False (and *out untouched) when m is singular.
bool MatrixInverse(const Matrix& m, Matrix* out);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixRotationQuaternion(const Quat& q);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// 2D scaling about a centre, rotation about a centre, then translation (z untouched).
Matrix MatrixTransformation2D(const Vec2* scalingCenter, float scalingRotation, const Vec2* scaling,
                              const Vec2* rotationCenter, float rotation, const Vec2* translation);

Quat QuatIdentity();
Quat QuatNormalize(const Quat& q);
// The rotation of a then b (as with matrices: a * b).
Quat QuatMultiply(const Quat& a, const Quat& b);
Quat QuatRotationAxis(const Vec3& axis, float angle);
Quat QuatRotationMatrix(const Matrix& m);
Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll);
Quat QuatSlerp(const Quat& a, const Quat& b, float t);

Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
float PlaneDotCoord(const Plane& p, const Vec3& v);

}  // namespace gfx
