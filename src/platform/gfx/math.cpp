/*
 * Builds and applies transforms for row vectors, so in a product the left matrix acts first.
 * Points and directions both go through Vec4Transform and differ in the w they supply; projecting
 * to the screen and back uses the same combined matrix, inverted for the way back. Rotations exist
 * as matrices and as quaternions with matching signs and order, so either form can replace the
 * other. The functions share no state and return their results by value, apart from the two that
 * can fail and write through a pointer.
 */
#include "platform/gfx/math.h"

#include <cmath>

namespace gfx {

float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order matters: x cross y gives z, and swapping the arguments flips the sign. MatrixLookAtLH
// and PlaneFromPoints depend on this.
Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(const Vec3& v) { return std::sqrt(Vec3Dot(v, v)); }

Vec3 Vec3Normalize(const Vec3& v) {
    float len = Vec3Length(v);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return v * (1.0f / len);
}

// t isn't clamped: 1.5 goes half the distance beyond b.
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 just shape it, the slope at p1 being
// (p2 - p0) / 2. At t = 0.5 the weights are -1/16, 9/16, 9/16, -1/16.
Vec3 Vec3CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    auto axis = [&](float a, float b, float c, float d) {
        return 0.5f * ((2.0f * b) + (-a + c) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                       (-a + 3.0f * b - 3.0f * c + d) * t3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

// Each component is v times one column of m, so v.w decides how much of the translation in row 3
// is added.
Vec4 Vec4Transform(const Vec4& v, const Matrix& m) {
    Vec4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m) { return Vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec3Transform(v, m);
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    // A negative w is divided by as well, so a point behind the eye of a perspective matrix comes
    // out mirrored; callers who care must test w through Vec3Transform.
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// With w at 0 the translation drops out. The result isn't normalized again, so a scaling matrix
// changes its length.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world) {
    Matrix all = MatrixMultiply(MatrixMultiply(world, view), proj);
    Vec3 c = Vec3TransformCoord(v, all);
    // Moves -1..1 onto the viewport, with y flipped. In an 800x600 viewport at 0, 0 the projected
    // point (0.5, 0.5) lands at (600, 150).
    return {vp.x + (1.0f + c.x) * vp.width * 0.5f, vp.y + (1.0f - c.y) * vp.height * 0.5f,
            vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

bool Vec3Unproject(const Vec3& s, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world,
                   Vec3* out) {
    Matrix all = MatrixMultiply(MatrixMultiply(world, view), proj);
    Matrix inv;
    // An empty viewport would divide by zero below, so it fails like a singular matrix, with *out
    // untouched.
    if (!MatrixInverse(all, &inv) || vp.width == 0 || vp.height == 0) return false;
    float depth = vp.maxZ - vp.minZ;
    // Undoes the viewport step of Vec3Project: (600, 150) in 800x600 gives (0.5, 0.5) again. When
    // minZ equals maxZ the depth can't be recovered and the near end, 0, is used.
    Vec3 c = {(s.x - vp.x) * 2.0f / vp.width - 1.0f, 1.0f - (s.y - vp.y) * 2.0f / vp.height,
              depth == 0.0f ? 0.0f : (s.z - vp.minZ) / depth};
    *out = Vec3TransformCoord(c, inv);
    return true;
}

Matrix MatrixIdentity() {
    Matrix r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

// Compares exactly, so a matrix that is off by rounding counts as not identity.
bool MatrixIsIdentity(const Matrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

// Cofactor expansion; returns the adjugate's transpose in *adj and the determinant.
static double Adjugate(const Matrix& src, double adj[16]) {
    // The products of four elements largely cancel in the sums, so they are computed in double to
    // keep more of the float input's precision.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];
    // Each cofactor is stored with row and column swapped: the one for row 0, column 1 goes to
    // adj[4], which is row 1, column 0. MatrixInverse can therefore divide by the determinant with
    // no transpose of its own.
    adj[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    adj[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    adj[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    adj[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    adj[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    adj[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    adj[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    adj[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    adj[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    adj[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    adj[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    adj[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    adj[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    adj[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    adj[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    adj[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along the first row, whose cofactors lie at adj[0], 4, 8 and 12 because of that
    // swap. A scaling by 2, 3, 4 gives 24.
    return a[0] * adj[0] + a[1] * adj[4] + a[2] * adj[8] + a[3] * adj[12];
}

float MatrixDeterminant(const Matrix& m) {
    double adj[16];
    return static_cast<float>(Adjugate(m, adj));
}

bool MatrixInverse(const Matrix& m, Matrix* out) {
    double adj[16];
    double det = Adjugate(m, adj);
    // Just an exact 0 or a non-finite determinant is refused; a nearly singular matrix passes and
    // yields very large elements. Nothing has been written yet, and adj is a separate array, so
    // out may point at m itself.
    if (det == 0.0 || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(adj[i] / det);
    return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Matrix MatrixRotationX(float a) {
    Matrix r = MatrixIdentity();
    float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns z towards x, which is why the minus sign sits in the other corner than
// for X and Z.
Matrix MatrixRotationY(float a) {
    Matrix r = MatrixIdentity();
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns x towards y.
Matrix MatrixRotationZ(float a) {
    Matrix r = MatrixIdentity();
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axis may have any non-zero length; a zero axis gives the identity.
Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
    return MatrixRotationQuaternion(QuatRotationAxis(axis, angle));
}

// Roll is leftmost and so acts first. QuatRotationYawPitchRoll keeps the same order, and the two
// must change together.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
}

// Expects a unit quaternion and doesn't normalize it; another length would distort the result. A
// quarter turn about z, (0, 0, 0.707, 0.707), gives m[0][0] = 0 and m[0][1] = 1, the same as
// MatrixRotationZ.
Matrix MatrixRotationQuaternion(const Quat& q) {
    Matrix r = MatrixIdentity();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + zw);
    r.m[0][2] = 2.0f * (xz - yw);
    r.m[1][0] = 2.0f * (xy - zw);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + xw);
    r.m[2][0] = 2.0f * (xz + yw);
    r.m[2][1] = 2.0f * (yz - xw);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    // Starts from zeros, not the identity, because m[3][3] must be 0: w is then the view-space z
    // alone, and dividing by it makes the perspective.
    Matrix r{};
    float ys = 1.0f / std::tan(fovY * 0.5f);
    r.m[0][0] = ys / aspect;
    r.m[1][1] = ys;
    // Together with m[3][2] this maps zn to depth 0 and zf to 1. With zn = 1 and zf = 2 the terms
    // are 2 and -2, so z = 2 gives (4 - 2) / 2 = 1. The two distances must differ.
    r.m[2][2] = zf / (zf - zn);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zn * zf / (zf - zn);
    return r;
}

// w stays 1, so size doesn't change with distance; depth runs evenly from 0 at zn to 1 at zf.
Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
    Matrix r = MatrixIdentity();
    r.m[0][0] = 2.0f / w;
    r.m[1][1] = 2.0f / h;
    r.m[2][2] = 1.0f / (zf - zn);
    r.m[3][2] = zn / (zn - zf);
    return r;
}

// Maps l to -1 and rt to 1, b to -1 and t to 1. With l = 0 and rt = 800, x = 800 gives 2 - 1 = 1.
// Passing b = 600 and t = 0 makes y grow downwards.
Matrix MatrixOrthoOffCenterLH(float l, float rt, float b, float t, float zn, float zf) {
    Matrix r = MatrixIdentity();
    r.m[0][0] = 2.0f / (rt - l);
    r.m[1][1] = 2.0f / (t - b);
    r.m[2][2] = 1.0f / (zf - zn);
    r.m[3][0] = (l + rt) / (l - rt);
    r.m[3][1] = (t + b) / (b - t);
    r.m[3][2] = zn / (zn - zf);
    return r;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    // The viewing direction becomes +z. If at equals eye, or up is parallel to the direction, a
    // zero axis results and the matrix can't be inverted.
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    // Needs no normalizing: z and x are unit vectors at right angles.
    Vec3 y = Vec3Cross(z, x);
    Matrix r = MatrixIdentity();
    // The camera's axes go into columns, not rows, which makes this the inverse of the camera's
    // rotation; the dot products in row 3 then bring eye to the origin.
    r.m[0][0] = x.x;
    r.m[0][1] = y.x;
    r.m[0][2] = z.x;
    r.m[1][0] = x.y;
    r.m[1][1] = y.y;
    r.m[1][2] = z.y;
    r.m[2][0] = x.z;
    r.m[2][1] = y.z;
    r.m[2][2] = z.z;
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

Matrix MatrixTransformation2D(const Vec2* scalingCenter, float scalingRotation, const Vec2* scaling,
                              const Vec2* rotationCenter, float rotation, const Vec2* translation) {
    // A null pointer leaves its step without effect: centres and translation of 0, scaling of 1.
    Vec2 sc = scalingCenter ? *scalingCenter : Vec2{0.0f, 0.0f};
    Vec2 s = scaling ? *scaling : Vec2{1.0f, 1.0f};
    Vec2 rc = rotationCenter ? *rotationCenter : Vec2{0.0f, 0.0f};
    Vec2 t = translation ? *translation : Vec2{0.0f, 0.0f};
    Matrix r = MatrixTranslation(-sc.x, -sc.y, 0.0f);
    // Turning back by scalingRotation, scaling and turning forward again scales along tilted axes.
    r = MatrixMultiply(r, MatrixRotationZ(-scalingRotation));
    r = MatrixMultiply(r, MatrixScaling(s.x, s.y, 1.0f));
    r = MatrixMultiply(r, MatrixRotationZ(scalingRotation));
    // Leaves the scaling centre and moves to the rotation centre in one step. With no scaling, a
    // 90 degree turn about (10, 0) takes (12, 0) to (2, 0), then (0, 2), and finally (10, 2).
    r = MatrixMultiply(r, MatrixTranslation(sc.x - rc.x, sc.y - rc.y, 0.0f));
    r = MatrixMultiply(r, MatrixRotationZ(rotation));
    return MatrixMultiply(r, MatrixTranslation(rc.x + t.x, rc.y + t.y, 0.0f));
}

Quat QuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

Quat QuatNormalize(const Quat& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion stays zero and doesn't become the identity.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quat QuatMultiply(const Quat& a, const Quat& b) {
    // Hamilton product b * a: rotating by a first, then by b.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

// Uses half the angle because a quaternion acts twice on the vector it turns. Normalizing the axis
// keeps the result at unit length.
Quat QuatRotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Vec3Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

// Expects a pure rotation without scale. Each branch takes one component from a square root and
// divides by s, four times that component; choosing a large one avoids dividing by nearly 0. A
// half turn about z has trace -1 and ends in the last branch with s = 4 and z = 1.
Quat QuatRotationMatrix(const Matrix& mm) {
    const float(*m)[4] = mm.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] >= m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll) {
    Quat qz = QuatRotationAxis({0.0f, 0.0f, 1.0f}, roll);
    Quat qx = QuatRotationAxis({1.0f, 0.0f, 0.0f}, pitch);
    Quat qy = QuatRotationAxis({0.0f, 1.0f, 0.0f}, yaw);
    return QuatMultiply(QuatMultiply(qz, qx), qy);
}

// Expects unit quaternions. At t = 1 the result may be b0 with its signs flipped, which is the
// same rotation.
Quat QuatSlerp(const Quat& a, const Quat& b0, float t) {
    Quat b = b0;
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosom < 0.0f) {  // take the shorter way round
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0 = 1.0f - t, k1 = t;
    // Below about 0.8 degrees between the two (as 4D vectors) sinom nears 0, so the plain linear
    // weights are kept; at that size the difference is negligible.
    if (cosom < 0.9999f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinom;
        k1 = std::sin(t * omega) / sinom;
    }
    return {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
}

// The normal follows the order of the points, and swapping b and c flips it. (0,0,5), (1,0,5),
// (0,1,5) give normal (0,0,1) and d = -5. Points on one line give an all-zero plane.
Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = Vec3Normalize(Vec3Cross(b - a, c - a));
    return {n.x, n.y, n.z, -Vec3Dot(n, a)};
}

// With a unit normal this is the signed distance, positive on the side the normal points to: for
// the plane z = 5 above, a point at z = 7 gives 2.
float PlaneDotCoord(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

}  // namespace gfx
