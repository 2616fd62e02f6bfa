/*
 * Checks the distance, angle, matrix, triangle and picking helpers against values worked out by
 * hand. Together the tables pin down the conventions callers rely on: vectors are rows, a
 * translation sits in the fourth matrix row, and screen y grows downwards. Most helpers return
 * results through pointers, but the distance functions also leave their per-axis differences in
 * the global LastDistanceDelta, which the next call overwrites.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/geometry.h"
#include "base/geometry_triangles.h"
#include "base/geometry_view.h"

namespace {

TEST(GeometryTest, FastSqrtOnTableOfValues) {
    struct Case {
        float x, expected;
    } cases[] = {
        {0.0f, 0.0f},      {0.25f, 0.5f},   {1.0f, 1.0f},        {2.0f, 1.4140625f}, {4.0f, 2.0f},
        {10.0f, 3.15625f}, {100.0f, 10.0f}, {0.5f, 0.70703125f}, {-4.0f, 0.0f},
    };
    // Exact comparison works because the expected values are the approximation's own results, not
    // true roots: 2 gives 181/128 = 1.4140625 instead of 1.41421. A negative input gives 0, not
    // NaN.
    for (const Case& c : cases) EXPECT_EQ(FastSqrt(c.x), c.expected) << c.x;
    EXPECT_LT(FastSqrt(3.0f), std::sqrt(3.0f));
}

TEST(GeometryTest, FastSqrtNeverAboveAndAtMostOnePointTwoPercentBelow) {
    // Growing by a factor spreads about 2300 samples evenly over the magnitudes, some 54 between
    // one power of two and the next.
    for (float x = 1e-6f; x < 1e7f; x *= 1.013f) {
        float root = std::sqrt(x);
        float fast = FastSqrt(x);
        ASSERT_LE(fast, root) << x;
        ASSERT_GE(fast, root * (1.0f - 0.012f)) << x;
    }
}

TEST(GeometryTest, DistanceLeavesPerAxisDifferences) {
    EXPECT_EQ(GetDistance(1, 2, 3, 4, 6, 3), 5.0f);
    EXPECT_EQ(LastDistanceDelta.x, 3.0f);
    EXPECT_EQ(LastDistanceDelta.y, 4.0f);
    EXPECT_EQ(LastDistanceDelta.z, 0.0f);
    EXPECT_EQ(GetPointDistance(0, 0, 0, 0, 0, -10), 10.0f);
    // The differences keep their sign, second point minus first: -10 - 0 = -10, while the distance
    // is 10.
    EXPECT_EQ(LastDistanceDelta.z, -10.0f);
}

TEST(GeometryTest, HeadingDegreesOnTableOfPoints) {
    struct Case {
        float x1, z1, x2, z2, degrees;
    } cases[] = {
        {1, 0, 0, 0, 90},  {0, 1, 0, 0, 180},   {-1, 0, 0, 0, 270}, {0, -1, 0, 0, 0},
        {1, 1, 0, 0, 135}, {-1, -1, 0, 0, 315}, {5, 5, 5, 5, 90},
    };
    // The table fits 90 plus the angle of (x1 - x2, z1 - z2), wrapped into 0 to 360. (1, 1) gives
    // 90 + 45 = 135, (-1, -1) gives 90 - 135 = -45, wrapped to 315, and two equal points give 90.
    for (const Case& c : cases)
        EXPECT_NEAR(HeadingDegrees(c.x1, c.z1, c.x2, c.z2), c.degrees, 1e-4) << c.x1 << "," << c.z1;
}

TEST(GeometryTest, AngleConversions) {
    EXPECT_FLOAT_EQ(DegreesToRadians(180.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(RadiansToDegrees(1.0f), 57.29578f);
}

Matrix4x4 Translation(float x, float y, float z) {
    Matrix4x4 m;
    MatrixIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST(GeometryTest, RotationKeepsFourthRowAndColumn) {
    Matrix4x4 m = Translation(7, 8, 9);
    // An identity matrix has 0 here, so a rotation that rewrote the whole matrix would be noticed.
    m.m[0][3] = 0.5f;
    Vec3 zero{0, 0, 0};
    MatrixRotationEuler(&m, &zero);
    Matrix4x4 expected = Translation(7, 8, 9);
    expected.m[0][3] = 0.5f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m.m[r][c], expected.m[r][c]) << r << c;
}

// A positive quarter turn about x takes +y to +z, about y takes +x to -z, and about z takes +x to
// +y. The inputs have w = 0 and the results w = 1, because TransformNormal sets w itself.
TEST(GeometryTest, RotationAboutEachAxisMovesTheAxes) {
    const float quarter = 1.5707964f;
    struct Case {
        Vec3 angles;
        Vec4 in, out;
    } cases[] = {
        {{quarter, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}},
        {{0, quarter, 0}, {1, 0, 0, 0}, {0, 0, -1, 1}},
        {{0, 0, quarter}, {1, 0, 0, 0}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Matrix4x4 m;
        MatrixIdentity(&m);
        MatrixRotationEuler(&m, &c.angles);
        Vec4 v = c.in;
        TransformNormal(&m, &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6);
        EXPECT_NEAR(v.y, c.out.y, 1e-6);
        EXPECT_NEAR(v.z, c.out.z, 1e-6);
        EXPECT_EQ(v.w, 1.0f);
    }
}

TEST(GeometryTest, TransformVector4AddsTheTranslationRow) {
    Matrix4x4 m = Translation(10, 20, 30);
    // The 99 must be ignored: if w scaled the translation, x would be 1 + 99 * 10 = 991 instead of
    // 11.
    Vec4 v{1, 2, 3, 99};
    TransformVector4(&m, &v);
    EXPECT_EQ(v.x, 11);
    EXPECT_EQ(v.y, 22);
    EXPECT_EQ(v.z, 33);
    EXPECT_EQ(v.w, 1);
}

// The normal is (b - a) x (c - a). Here that is x cross z = (0, -1, 0), and swapping the last two
// corners turns it round.
TEST(GeometryTest, TriangleNormalFollowsTheWinding) {
    Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1}, n;
    TriangleNormal(&n, &a, &b, &c);
    EXPECT_FLOAT_EQ(n.y, -1.0f);
    TriangleNormal(&n, &a, &c, &b);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
}

// The sign in w tells whether normal x tangent runs along growing v. In the plain layout up x (1,
// 0, 0) = (0, 0, -1) while v grows towards +z, so w is -1; mirroring v makes it +1. Three equal
// texture points define no direction, and the result must still be a usable unit tangent.
TEST(GeometryTest, TangentHandednessOnTableOfTextureLayouts) {
    Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1}, up{0, 1, 0};
    struct Case {
        const char* what;
        Vec2 uvA, uvB, uvC;
        Vec4 tangent;
    } cases[] = {
        {"plain", {0, 0}, {1, 0}, {0, 1}, {1, 0, 0, -1}},
        {"mirrored v", {0, 0}, {1, 0}, {0, -1}, {1, 0, 0, 1}},
        {"degenerate", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0, 0, 1}},
    };
    for (const Case& k : cases) {
        Vec4 t;
        ComputeTangentBinormal(&a, &b, &c, &k.uvA, &k.uvB, &k.uvC, &up, &t);
        EXPECT_NEAR(t.x, k.tangent.x, 1e-6) << k.what;
        EXPECT_NEAR(t.y, k.tangent.y, 1e-6) << k.what;
        EXPECT_NEAR(t.z, k.tangent.z, 1e-6) << k.what;
        EXPECT_EQ(t.w, k.tangent.w) << k.what;
    }
}

TEST(GeometryTest, RayTriangleOnTableOfRays) {
    // The middle argument is the corner from which u and v are measured: u runs towards c2 and v
    // towards c1. The hit at x = 0.25, z = 0.5 therefore has u = 0.25 and v = 0.5.
    Vec3 c1{0, 0, 1}, v0{0, 0, 0}, c2{1, 0, 0};
    struct Case {
        const char* what;
        Vec3 origin, direction;
        bool hit;
        float t, u, v;
    } cases[] = {
        {"down through the inside", {0.25f, 5, 0.25f}, {0, -1, 0}, true, 5, 0.25f, 0.25f},
        {"up from below (back face)", {0.25f, -2, 0.5f}, {0, 1, 0}, true, 2, 0.25f, 0.5f},
        {"outside the edges", {2, 5, 2}, {0, -1, 0}, false, 0, 0, 0},
        {"parallel to the plane", {0.25f, 0, 0.25f}, {1, 0, 0}, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        float t = -1, u = -1, v = -1;
        EXPECT_EQ(RayTriangleIntersect(&c1, &v0, &c2, &k.origin, &k.direction, &t, &u, &v), k.hit) << k.what;
        // After a miss the contents of t, u and v are left unchecked.
        if (!k.hit) continue;
        EXPECT_NEAR(t, k.t, 1e-5) << k.what;
        EXPECT_NEAR(u, k.u, 1e-5) << k.what;
        EXPECT_NEAR(v, k.v, 1e-5) << k.what;
    }
}

TEST(GeometryTest, PointTestsIncludeRectangleEdges) {
    Vec2 a{0, 0}, b{4, 0}, c{0, 4};
    EXPECT_TRUE(PointInTriangle(&a, &b, &c, 1, 1));
    EXPECT_FALSE(PointInTriangle(&a, &b, &c, 3, 3));
    EXPECT_FALSE(PointInTriangle(&a, &b, &c, -1, 1));
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {110, 70, true}, {110.01f, 70, false}, {9.99f, 20, false}, {50, 70.5f, false}};
    // The rectangle is given as corner and size, so its far corner is (10 + 100, 20 + 50) = (110,
    // 70), and that point still counts as inside.
    for (const Case& k : cases) EXPECT_EQ(PointInRect(k.x, k.y, 10, 20, 100, 50), k.inside) << k.x << "," << k.y;
}

// A camera 10 units above the origin looking straight down, +z up on screen.
Matrix4x4 DownwardView() {
    // The rows are the camera's right, up, forward and position in the world. The view matrix is
    // the inverse of this one.
    Matrix4x4 cameraToWorld = {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 10, 0, 1}}};
    Matrix4x4 view;
    // ASSERT_TRUE would not compile here, since it returns without a value.
    EXPECT_TRUE(MatrixInverse(&view, &cameraToWorld));
    return view;
}

TEST(GeometryTest, ScreenToWorldRayPicksTheGround) {
    Matrix4x4 projection;
    MatrixIdentity(&projection);
    Matrix4x4 view = DownwardView();
    struct Case {
        float x, y;
        Vec3 ground;
    } cases[] = {{320, 240, {0, 0, 0}}, {640, 240, {10, 0, 0}}, {320, 0, {0, 0, 10}}, {0, 480, {-10, 0, -10}}};
    // With an identity projection the screen edge lies one unit sideways per unit of depth. From a
    // height of 10 the right edge (640, 240) thus meets the ground at x = 10, and the top edge at
    // z = 10.
    for (const Case& k : cases) {
        Vec3 p{-1, -1, -1};
        ASSERT_TRUE(ScreenToWorldRay(k.x, k.y, &projection, &view, 640, 480, &p));
        EXPECT_NEAR(p.x, k.ground.x, 1e-3);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_NEAR(p.z, k.ground.z, 1e-3);
    }
}

TEST(GeometryTest, ScreenToWorldRayParallelToGroundOrUnusableViewMisses) {
    Matrix4x4 projection, level;
    MatrixIdentity(&projection);
    MatrixIdentity(&level);
    Matrix4x4 singular{};
    Vec3 p{7, 7, 7};
    // The identity view looks along +z, so the ray through the centre runs level and cannot cross
    // y = 0. The next two calls fail on a matrix without an inverse and on a zero width. After
    // these failures p must still hold its old value.
    EXPECT_FALSE(ScreenToWorldRay(320, 240, &projection, &level, 640, 480, &p));
    EXPECT_FALSE(ScreenToWorldRay(320, 240, &projection, &singular, 640, 480, &p));
    EXPECT_FALSE(ScreenToWorldRay(320, 240, &projection, &level, 0, 480, &p));
    EXPECT_EQ(p.x, 7.0f);
}

// Yaw 90 moves along +x and yaw 180 along +z, so the step direction on the ground is (sin yaw,
// -cos yaw). The previous position is the one held before the step.
TEST(GeometryTest, CameraStepMovesAlongYawAndKeepsThePreviousPosition) {
    Vec3 position{1, 2, 3}, previous{};
    CameraFromYawPitch(&position, &previous, 90.0f, 0.0f, 2.0f);
    EXPECT_EQ(previous.x, 1.0f);
    EXPECT_NEAR(position.x, 3.0f, 1e-5);
    EXPECT_NEAR(position.y, 2.0f, 1e-5);
    EXPECT_NEAR(position.z, 3.0f, 1e-5);
    CameraFromYawPitch(&position, &previous, 180.0f, 0.0f, 1.0f);
    EXPECT_NEAR(position.z, 4.0f, 1e-5);
}

}  // namespace
