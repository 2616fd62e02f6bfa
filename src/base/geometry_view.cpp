/*
 * Turns a screen pixel into a point on the ground plane y = 0, and moves a free camera by yaw and
 * pitch. The pick undoes the projection by hand for x and y, then uses MatrixInverse to carry the
 * ray from view space into world space. Nothing is kept between calls, and the two bool functions
 * write their result only on success.
 */
#include "base/geometry_view.h"

#include <cmath>

#include "base/geometry.h"

bool MatrixInverse(Matrix4x4* out, const Matrix4x4* matrix) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = matrix->m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // The largest entry at or below the diagonal becomes the pivot; a zero on the diagonal
        // would otherwise stop the elimination of an invertible matrix.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Copied first, because the loop below turns a[r][col] into zero at c == col.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = float(a[r][c + 4]);
    return true;
}

bool ScreenToWorldRay(float x, float y, const Matrix4x4* projection, const Matrix4x4* view, int width, int height,
                      Vec3* out) {
    if (width <= 0 || height <= 0 || projection->m[0][0] == 0.0f || projection->m[1][1] == 0.0f) return false;
    float vx = (2.0f * x / float(width) - 1.0f) / projection->m[0][0];
    float vy = -(2.0f * y / float(height) - 1.0f) / projection->m[1][1];

    Matrix4x4 inverseView;
    if (!MatrixInverse(&inverseView, view)) return false;
    Vec4 far{vx * 5000.0f, vy * 5000.0f, 5000.0f, 1.0f};
    TransformVector4(&inverseView, &far);
    Vec3 camera{inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]};

    float rise = far.y - camera.y;
    if (std::fabs(rise) < 1e-6f) return false;
    // The fraction of the way to the far point where y reaches 0: from height 100 down to -300,
    // rise is -400 and s is 0.25.
    float s = -camera.y / rise;
    *out = {camera.x + s * (far.x - camera.x), 0.0f, camera.z + s * (far.z - camera.z)};
    return true;
}

void CameraFromYawPitch(Vec3* position, Vec3* previous, float yawDegrees, float pitchDegrees, float distance) {
    *previous = *position;
    // Pitch changes y only; yaw 90 adds the full distance to x and nothing to z.
    position->x += std::cos(DegreesToRadians(yawDegrees - 90.0f)) * distance;
    position->y += std::cos(DegreesToRadians(pitchDegrees * 1.3f + 90.0f)) * distance;
    position->z += std::sin(DegreesToRadians(yawDegrees - 90.0f)) * distance;
}
