/*
 * Computes triangle normals and tangents and tests rays and points against shapes. The small
 * vector helpers at the top feed the larger functions, which keep no state and write results only
 * through their output pointers. Degenerate input is caught by a length or determinant test before
 * the division it would spoil.
 */
#include "base/geometry_triangles.h"

#include <cmath>

#include "base/geometry.h"

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Normalize2(Vec2& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= 0.0f) return;
    v.x /= length;
    v.y /= length;
}

}  // namespace

// Swapping two corners turns the normal round. Corners on one line give a zero cross product,
// which Vec3Normalize leaves at zero.
void TriangleNormal(Vec3* out, const Vec3* p1, const Vec3* p2, const Vec3* p3) {
    *out = Cross(Sub(*p1, *p2), Sub(*p2, *p3));
    Vec3Normalize(out);
}

void ComputeTangentBinormal(const Vec3* a, const Vec3* b, const Vec3* c, const Vec2* uvA, const Vec2* uvB,
                            const Vec2* uvC, const Vec3* normal, Vec4* tangent) {
    Vec3 e1 = Sub(*b, *a);
    Vec3 e2 = Sub(*c, *a);
    Vec3Normalize(&e1);
    Vec3Normalize(&e2);
    Vec2 d1{uvB->x - uvA->x, uvB->y - uvA->y};
    Vec2 d2{uvC->x - uvA->x, uvC->y - uvA->y};
    Normalize2(d1);
    Normalize2(d2);

    Vec3 t{1.0f, 0.0f, 0.0f};
    Vec3 binormal{0.0f, 1.0f, 0.0f};
    // Both texture edges have length 1 or 0 here, so this is the sine of the angle between them,
    // whatever the texture scale. Edges (1, 0) and (0, 1) give 1, and the tangent is then e1 and
    // the binormal e2.
    float det = d2.y * d1.x - d2.x * d1.y;
    if (std::fabs(det) >= 1e-6f) {
        t = {(d2.y * e1.x - d1.y * e2.x) / det, (d2.y * e1.y - d1.y * e2.y) / det, (d2.y * e1.z - d1.y * e2.z) / det};
        binormal = {(d1.x * e2.x - d2.x * e1.x) / det, (d1.x * e2.y - d2.x * e1.y) / det,
                    (d1.x * e2.z - d2.x * e1.z) / det};
        Vec3Normalize(&t);
        Vec3Normalize(&binormal);
    }
    // Also runs for the fallback axes: a normal of (0, 0, -1) then gives -1.
    float handedness = Dot(Cross(*normal, t), binormal) < 0.0f ? -1.0f : 1.0f;
    *tangent = {t.x, t.y, t.z, handedness};
}

bool RayTriangleIntersect(const Vec3* c1, const Vec3* v0, const Vec3* c2, const Vec3* origin, const Vec3* direction,
                          float* t, float* u, float* v) {
    Vec3 edge1 = Sub(*c2, *v0);
    Vec3 edge2 = Sub(*c1, *v0);
    Vec3 p = Cross(*direction, edge2);
    float det = Dot(edge1, p);
    Vec3 s;
    if (det > 0.0f) {
        s = Sub(*origin, *v0);
    } else {
        // For the other face both s and the determinant change sign, so the tests below work for
        // either side with a positive determinant.
        s = Sub(*v0, *origin);
        det = -det;
    }
    if (det < 0.0001f) return false;
    float uu = Dot(s, p);
    // Compared with det rather than 1, which puts off the divisions until a hit is certain. The
    // outputs are written only then.
    if (uu < 0.0f || uu > det) return false;
    Vec3 q = Cross(s, edge1);
    float vv = Dot(*direction, q);
    if (vv < 0.0f || uu + vv > det) return false;
    *t = Dot(edge2, q) / det;
    *u = uu / det;
    *v = vv / det;
    return true;
}

bool PointInTriangle(const Vec2* a, const Vec2* b, const Vec2* c, float x, float y) {
    const Vec2* corners[3] = {a, b, c};
    bool inside = false;
    for (int i = 0, j = 2; i < 3; j = i++) {
        const Vec2& pi = *corners[i];
        const Vec2& pj = *corners[j];
        // The first test passes only edges that cross the height y, so level edges never reach the
        // division. For corners (0, 0), (4, 0), (0, 4) and point (1, 1), the sloping edge is
        // crossed at x = 3, right of the point, and the upright one at 0, left of it: one
        // crossing, so inside.
        if ((pi.y > y) != (pj.y > y) && x < (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x) inside = !inside;
    }
    return inside;
}

bool PointInRect(float x, float y, float left, float top, float width, float height) {
    return left <= x && x <= left + width && top <= y && y <= top + height;
}
