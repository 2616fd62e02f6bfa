/*
 * Builds rotation matrices from Euler angles or quaternions, blends quaternions, and applies or
 * undoes the resulting transforms on points and directions. Both Euler conversions describe the
 * same rotation, so keyed angles can be blended as quaternions and still agree with a skeleton
 * built directly as matrices. The functions share no state; each writes its whole result to its
 * output argument.
 */
#include "models/milkshape_math.h"

#include <cmath>

void Matrix3x4Identity(Matrix3x4& out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = (r == c) ? 1.0f : 0.0f;
}

// The product Rz * Ry * Rx: a vector turns about x first, then y, then z. Angles (0, 0, pi/2) give
// the first column (0, 1, 0), so the x axis lands on y.
void EulerToMatrix3x4(const float* angles, Matrix3x4& out) {
    const double sx = std::sin(angles[0]), cx = std::cos(angles[0]);
    const double sy = std::sin(angles[1]), cy = std::cos(angles[1]);
    const double sz = std::sin(angles[2]), cz = std::cos(angles[2]);
    const double r[3][3] = {
        {cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
        {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
        {-sy, sx * cy, cx * cy},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out.m[row][col] = static_cast<float>(r[row][col]);
        out.m[row][3] = 0.0f;
    }
}

// Uses the same x, y, z order as EulerToMatrix3x4; changing only one of them would make keyed
// rotations disagree with the bind pose. Angles (0, 0, pi/2) give z = w = 0.7071.
void EulerToQuaternion(const float* angles, Quaternion& out) {
    const double sx = std::sin(angles[0] * 0.5), cx = std::cos(angles[0] * 0.5);
    const double sy = std::sin(angles[1] * 0.5), cy = std::cos(angles[1] * 0.5);
    const double sz = std::sin(angles[2] * 0.5), cz = std::cos(angles[2] * 0.5);
    out.x = static_cast<float>(sx * cy * cz - cx * sy * sz);
    out.y = static_cast<float>(cx * sy * cz + sx * cy * sz);
    out.z = static_cast<float>(cx * cy * sz - sx * sy * cz);
    out.w = static_cast<float>(cx * cy * cz + sx * sy * sz);
}

void QuaternionToMatrix3x4(const Quaternion& q, Matrix3x4& out) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    out.m[0][1] = 2 * x * y - 2 * w * z;
    out.m[0][2] = 2 * x * z + 2 * w * y;
    out.m[1][0] = 2 * x * y + 2 * w * z;
    out.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    out.m[1][2] = 2 * y * z - 2 * w * x;
    out.m[2][0] = 2 * x * z - 2 * w * y;
    out.m[2][1] = 2 * y * z + 2 * w * x;
    out.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
}

void QuaternionInterpolate(const Quaternion& p, const Quaternion& qIn, float s, Quaternion& out) {
    Quaternion q = qIn;
    const float sumX = p.x + q.x, sumY = p.y + q.y, sumZ = p.z + q.z, sumW = p.w + q.w;
    const float difX = p.x - q.x, difY = p.y - q.y, difZ = p.z - q.z, difW = p.w - q.w;
    // q and -q are the same rotation. A sum shorter than the difference means a negative dot
    // product, so q is negated to take the shorter arc.
    if (sumX * sumX + sumY * sumY + sumZ * sumZ + sumW * sumW < difX * difX + difY * difY + difZ * difZ + difW * difW)
        q = {-q.x, -q.y, -q.z, -q.w};
    const double c = static_cast<double>(p.x) * q.x + static_cast<double>(p.y) * q.y + static_cast<double>(p.z) * q.z +
                     static_cast<double>(p.w) * q.w;
    double a, b;
    // Near c = 1, sin(omega) approaches zero and cannot be divided by, so linear weights take
    // over. For rotations a quarter turn apart, c = 0.7071 and omega is 45 degrees; s = 0.5 then
    // gives a = b = 0.5412.
    if (1.0 - c > 1e-8) {
        const double omega = std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
        const double sinOmega = std::sin(omega);
        a = std::sin((1.0 - s) * omega) / sinOmega;
        b = std::sin(s * omega) / sinOmega;
    } else {
        a = 1.0 - s;
        b = s;
    }
    out.x = static_cast<float>(a * p.x + b * q.x);
    out.y = static_cast<float>(a * p.y + b * q.y);
    out.z = static_cast<float>(a * p.z + b * q.z);
    out.w = static_cast<float>(a * p.w + b * q.w);
}

void Matrix3x4Concat(const Matrix3x4& a, const Matrix3x4& b, Matrix3x4& out) {
    // Built in a local so that out may be the same object as a or b.
    Matrix3x4 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col];
        r.m[row][3] = a.m[row][0] * b.m[0][3] + a.m[row][1] * b.m[1][3] + a.m[row][2] * b.m[2][3] + a.m[row][3];
    }
    out = r;
}

void Matrix3x4Rotate(const Matrix3x4& m, const float* v, float* out) {
    // Copied first so that out may be v itself.
    const float x = v[0], y = v[1], z = v[2];
    for (int row = 0; row < 3; ++row) out[row] = m.m[row][0] * x + m.m[row][1] * y + m.m[row][2] * z;
}

void Matrix3x4Transform(const Matrix3x4& m, const float* p, float* out) {
    Matrix3x4Rotate(m, p, out);
    for (int row = 0; row < 3; ++row) out[row] += m.m[row][3];
}

void Matrix3x4InverseRotate(const Matrix3x4& m, const float* v, float* out) {
    const float x = v[0], y = v[1], z = v[2];
    for (int col = 0; col < 3; ++col) out[col] = m.m[0][col] * x + m.m[1][col] * y + m.m[2][col] * z;
}

void Matrix3x4InverseTransform(const Matrix3x4& m, const float* p, float* out) {
    const float moved[3] = {p[0] - m.m[0][3], p[1] - m.m[1][3], p[2] - m.m[2][3]};
    Matrix3x4InverseRotate(m, moved, out);
}
