/*
 * Implements the matrix steps that pose joints and carry points from model into joint space.
 * Vectors are rows, so the translation lies in row 3, and the translation setters change that row
 * alone. The inverse operations use the transpose, which undoes a rotation only when the block
 * holds no scale.
 */
#include "models/model_matrix.h"

void MatrixMultiply(const Matrix4x4* a, Matrix4x4* b) {
    const float(*x)[4] = a->m;
    float(*y)[4] = b->m;
    // The product is built in r because b is both operand and result; a and b may even be the same
    // matrix.
    float r[4][4];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = x[row][0] * y[0][col] + x[row][1] * y[1][col] + x[row][2] * y[2][col];
    // A's translation is turned by B's block, then B's is added: unrotated moves of 1 and 10 along
    // x give 11.
    for (int col = 0; col < 3; ++col)
        r[3][col] = x[3][0] * y[0][col] + x[3][1] * y[1][col] + x[3][2] * y[2][col] + y[3][col];
    r[0][3] = r[1][3] = r[2][3] = 0.0f;
    r[3][3] = 1.0f;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) y[row][col] = r[row][col];
}

void MatrixCopy(Matrix4x4* dest, const Matrix4x4* src) { *dest = *src; }

void MatrixSetTranslation(Matrix4x4* m, const Vec3* v) {
    m->m[3][0] = v->x;
    m->m[3][1] = v->y;
    m->m[3][2] = v->z;
}

void MatrixSetInverseTranslation(Matrix4x4* m, const Vec3* v) {
    m->m[3][0] = -v->x;
    m->m[3][1] = -v->y;
    m->m[3][2] = -v->z;
}

void MatrixInverseTranslateVector(const Matrix4x4* m, Vec3* v) {
    v->x -= m->m[3][0];
    v->y -= m->m[3][1];
    v->z -= m->m[3][2];
}

void MatrixInverseRotateVector(const Matrix4x4* m, Vec3* v) {
    const float(*r)[4] = m->m;
    // The components are copied first because each result needs all three old values.
    const float x = v->x, y = v->y, z = v->z;
    v->x = r[0][0] * x + r[0][1] * y + r[0][2] * z;
    v->y = r[1][0] * x + r[1][1] * y + r[1][2] * z;
    v->z = r[2][0] * x + r[2][1] * y + r[2][2] * z;
}

void MatrixRotationEulerInverse(Matrix4x4* m, const Vec3* angles) {
    // The separate block keeps the transpose from reading cells already overwritten; the fourth
    // row and column of m stay as they were.
    Matrix4x4 block;
    MatrixRotationEuler(&block, angles);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m->m[row][col] = block.m[col][row];
}

namespace {
Vec3 ToRadians(const Vec3* degrees) {
    return {degrees->x * MODEL_PI / 180.0f, degrees->y * MODEL_PI / 180.0f, degrees->z * MODEL_PI / 180.0f};
}
}  // namespace

void MatrixRotationEulerDegrees(Matrix4x4* m, const Vec3* degrees) {
    const Vec3 radians = ToRadians(degrees);
    MatrixRotationEuler(m, &radians);
}

void MatrixRotationEulerInverseDegrees(Matrix4x4* m, const Vec3* degrees) {
    const Vec3 radians = ToRadians(degrees);
    MatrixRotationEulerInverse(m, &radians);
}
