/*
 * Provides the shared distance, angle, matrix and vector maths. Distances go through a table
 * square root that is filled before main, and they leave their per-axis differences in a global
 * for the caller. Matrices are applied to row vectors, so the translation sits in the fourth row.
 * Matrix and vector functions work directly on the caller's objects.
 */
#include "base/geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>

Vec3 LastDistanceDelta;

namespace {

// Holds only the top 7 fraction bits of each root. The first half serves even exponents, the
// second half odd ones.
uint16_t SqrtTable[256];

uint32_t FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float BitsFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The table is filled before main so that no caller ever reads it empty.
struct SqrtTableBuilder {
    SqrtTableBuilder() { InitFastSqrtTables(); }
} BuildSqrtTableEarly;

}  // namespace

void InitFastSqrtTables() {
    for (int i = 0; i < 128; ++i) {
        float low = std::sqrt(1.0f + float(i) / 128.0f);
        // An odd exponent leaves a factor of 2 under the root, so this half covers 2 up to 4. Both
        // halves give roots from 1 up to 2, so no exponent needs storing.
        float high = std::sqrt(2.0f + float(i) / 64.0f);
        SqrtTable[i] = uint16_t((FloatBits(low) >> 16) & 0x7F);
        SqrtTable[128 + i] = uint16_t((FloatBits(high) >> 16) & 0x7F);
    }
}

float FastSqrt(float x) {
    // Written as a negated test so that NaN gives 0 too.
    if (!(x > 0.0f)) return 0.0f;
    uint32_t bits = FloatBits(x);
    int16_t exponent = int16_t(int32_t(bits >> 23) - 127);
    uint32_t index = (bits & 0x7FFFFF) >> 16;
    // Example: 9 is 1.125 * 2^3, so the index is 16 + 128 = 144. That entry holds the fraction of
    // sqrt(2.25) = 1.5, and the halved exponent 1 makes it 3.
    if (exponent & 1) index += 128;
    // Arithmetic halving rounds towards minus infinity, so 2^-1 gives 2^-1 too.
    int32_t halfExponent = exponent >> 1;
    return BitsFloat((uint32_t(SqrtTable[index]) << 16) | (uint32_t(halfExponent + 127) << 23));
}

float GetDistance(float x1, float y1, float z1, float x2, float y2, float z2) {
    LastDistanceDelta.x = x2 - x1;
    LastDistanceDelta.y = y2 - y1;
    LastDistanceDelta.z = z2 - z1;
    return FastSqrt(LastDistanceDelta.x * LastDistanceDelta.x + LastDistanceDelta.y * LastDistanceDelta.y +
                    LastDistanceDelta.z * LastDistanceDelta.z);
}

float GetPointDistance(float x1, float y1, float z1, float x2, float y2, float z2) {
    return GetDistance(x1, y1, z1, x2, y2, z2);
}

float DegreesToRadians(float degrees) { return float(degrees * 3.141592653589 / 180.0); }

float RadiansToDegrees(float radians) { return float(radians * 57.29577951309679); }

Matrix4x4* MatrixIdentity(Matrix4x4* matrix) {
    MatrixIdentityInPlace(matrix);
    return matrix;
}

void MatrixIdentityInPlace(Matrix4x4* matrix) {
    std::memset(matrix->m, 0, sizeof matrix->m);
    for (int i = 0; i < 4; ++i) matrix->m[i][i] = 1.0f;
}

// With row vectors this turns about x first, then y, then z. The fourth row and column must
// already be set, for example by MatrixIdentityInPlace, before TransformVector4 uses the matrix.
void MatrixRotationEuler(Matrix4x4* matrix, const Vec3* angles) {
    float sx = std::sin(angles->x), cx = std::cos(angles->x);
    float sy = std::sin(angles->y), cy = std::cos(angles->y);
    float sz = std::sin(angles->z), cz = std::cos(angles->z);
    float(*m)[4] = matrix->m;
    m[0][0] = cy * cz;
    m[0][1] = cy * sz;
    m[0][2] = -sy;
    m[1][0] = sx * sy * cz - cx * sz;
    m[1][1] = sx * sy * sz + cx * cz;
    m[1][2] = sx * cy;
    m[2][0] = cx * sy * cz + sx * sz;
    m[2][1] = cx * sy * sz - sx * cz;
    m[2][2] = cx * cy;
}

void TransformVector4(const Matrix4x4* matrix, Vec4* v) {
    const float(*m)[4] = matrix->m;
    // Copies come first because each result needs the old values of all three components.
    float x = v->x, y = v->y, z = v->z;
    v->x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    v->y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    v->z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    v->w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
}

// Leaves out the fourth row, so a direction is turned but not moved.
void TransformNormal(const Matrix4x4* matrix, Vec4* v) {
    const float(*m)[4] = matrix->m;
    float x = v->x, y = v->y, z = v->z;
    v->x = x * m[0][0] + y * m[1][0] + z * m[2][0];
    v->y = x * m[0][1] + y * m[1][1] + z * m[2][1];
    v->z = x * m[0][2] + y * m[1][2] + z * m[2][2];
    v->w = 1.0f;
}

float Vec3Length(const Vec3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

void Vec3Normalize(Vec3* v) {
    float length = Vec3Length(v);
    // Avoids a division by zero.
    if (length <= 0.0f) return;
    v->x /= length;
    v->y /= length;
    v->z /= length;
}

void SetIdentityQuaternion(Quaternion* q) { *q = Quaternion{}; }

float HeadingDegrees(float x1, float z1, float x2, float z2) {
    // Straight above or below (equal x) the quotient is infinite: atan gives
    // +-90 degrees. Computed in double so that case needs no division by zero.
    double dx = double(x1) - double(x2);
    double dz = double(z1) - double(z2);
    double degrees;
    if (dx == 0.0)
        degrees = dz > 0.0 ? 90.0 : (dz < 0.0 ? -90.0 : 0.0);
    else
        degrees = std::atan(dz / dx) * 57.29577951309679;
    // The quotient is the same for opposite directions, so the side of x decides. Differences (1,
    // 1) give 45 + 90 = 135, and (-1, -1) give 45 + 180 + 90 = 315. Equal points give 90.
    if (x1 < x2) degrees += 180.0;
    return float(degrees + 90.0);
}
