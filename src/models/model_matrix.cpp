#include "models/model_matrix.h"

#include <cmath>

void MatrixRotationEuler(float* m, const float* angles) {
    const double sx = std::sin(angles[0]), cx = std::cos(angles[0]);
    const double sy = std::sin(angles[1]), cy = std::cos(angles[1]);
    const double sz = std::sin(angles[2]), cz = std::cos(angles[2]);
    m[0] = static_cast<float>(cy * cz);
    m[1] = static_cast<float>(cy * sz);
    m[2] = static_cast<float>(-sy);
    m[4] = static_cast<float>(sx * sy * cz - cx * sz);
    m[5] = static_cast<float>(sx * sy * sz + cx * cz);
    m[6] = static_cast<float>(sx * cy);
    m[8] = static_cast<float>(cx * sy * cz + sx * sz);
    m[9] = static_cast<float>(cx * sy * sz - sx * cz);
    m[10] = static_cast<float>(cx * cy);
}

void MatrixMultiply(const float* a, float* b) {
    float r[16];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row * 4 + col] = a[row * 4 + 0] * b[col] + a[row * 4 + 1] * b[4 + col] + a[row * 4 + 2] * b[8 + col];
    for (int col = 0; col < 3; ++col)
        r[12 + col] = a[12] * b[col] + a[13] * b[4 + col] + a[14] * b[8 + col] + b[12 + col];
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    for (int i = 0; i < 16; ++i) b[i] = r[i];
}

void MatrixIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MatrixCopy(float* dest, const float* src) {
    for (int i = 0; i < 16; ++i) dest[i] = src[i];
}

void MatrixSetTranslation(float* m, const float* v) {
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
}

void MatrixSetInverseTranslation(float* m, const float* v) {
    m[12] = -v[0];
    m[13] = -v[1];
    m[14] = -v[2];
}

void MatrixInverseTranslateVector(const float* m, float* v) {
    v[0] -= m[12];
    v[1] -= m[13];
    v[2] -= m[14];
}

void MatrixInverseRotateVector(const float* m, float* v) {
    const float x = v[0], y = v[1], z = v[2];
    v[0] = m[0] * x + m[1] * y + m[2] * z;
    v[1] = m[4] * x + m[5] * y + m[6] * z;
    v[2] = m[8] * x + m[9] * y + m[10] * z;
}

void MatrixRotationEulerInverse(float* m, const float* angles) {
    float block[16];
    MatrixRotationEuler(block, angles);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row * 4 + col] = block[col * 4 + row];
}

void MatrixRotationEulerDegrees(float* m, const float* degrees) {
    const float radians[3] = {degrees[0] * MODEL_PI / 180.0f, degrees[1] * MODEL_PI / 180.0f,
                              degrees[2] * MODEL_PI / 180.0f};
    MatrixRotationEuler(m, radians);
}

void MatrixRotationEulerInverseDegrees(float* m, const float* degrees) {
    const float radians[3] = {degrees[0] * MODEL_PI / 180.0f, degrees[1] * MODEL_PI / 180.0f,
                              degrees[2] * MODEL_PI / 180.0f};
    MatrixRotationEulerInverse(m, radians);
}

void TransformVector4(const float* m, float* v, float* w) {
    const float x = v[0], y = v[1], z = v[2];
    v[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
    v[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
    v[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
    if (w) *w = x * m[3] + y * m[7] + z * m[11] + m[15];
}

void TransformNormal(const float* m, float* v) {
    const float x = v[0], y = v[1], z = v[2];
    v[0] = x * m[0] + y * m[4] + z * m[8];
    v[1] = x * m[1] + y * m[5] + z * m[9];
    v[2] = x * m[2] + y * m[6] + z * m[10];
}
