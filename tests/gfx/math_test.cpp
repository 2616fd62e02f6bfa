/*
 * Checks the matrix, vector, plane and quaternion functions against values worked out by hand, or
 * against each other where two routes must give the same rotation. The conventions held here are
 * row vectors, with the translation in row 3 and the left operand of a product applied first, and
 * a left-handed space with +z ahead and depth running from 0 to 1. Most comparisons go through two
 * tolerance helpers, because the results are rounded floats.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/math.h"

using namespace gfx;

namespace {

constexpr float kPi = 3.14159265358979f;

// Taking b as a reference to a 4x4 array makes the compiler reject a table of another size. A
// mismatch is reported with its row and column, and the loop goes on to the rest.
void ExpectMatrixNear(const Matrix& a, const float (&b)[4][4], float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b[r][c], eps) << "row " << r << " col " << c;
}

void ExpectVecNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(MathMatrix, PerspectiveFovLHMatchesHandComputedValues) {
    // 90 degrees, aspect 2, near 1, far 101: cot(45) = 1.
    Matrix p = MatrixPerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 101.0f);
    // x scale is cot / aspect = 1 / 2. Depth scale is 101 / (101 - 1) = 1.01 and its offset is -1
    // * 1.01. The 1 in row 2 copies z into w for the later divide.
    const float expected[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}};
    ExpectMatrixNear(p, expected);
    // The near plane maps to depth 0 and the far plane to depth 1.
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);
    // (101 * 1.01 - 1.01) / 101 = 1.
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 101}, p).z, 1.0f, 1e-5f);
}

TEST(MathMatrix, LookAtLHPutsTargetOnPositiveZ) {
    Matrix v = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    // The eye stands 10 behind the origin, so the world moves 10 forward in view space: row 3
    // holds z = 10.
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}};
    ExpectMatrixNear(v, expected);
    // Looking down +x from the origin: a point ahead is at +z, a point to the left (+z world) at -x.
    Matrix side = MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectVecNear(Vec3TransformCoord({5, 0, 0}, side), {0, 0, 5});
    ExpectVecNear(Vec3TransformCoord({0, 0, 2}, side), {-2, 0, 0});
}

TEST(MathMatrix, MultiplyAppliesLeftOperandFirst) {
    // Scaling first gives (2, 2, 2), then the move gives (3, 4, 5). In the other order (2, 3, 4)
    // is doubled to (4, 6, 8).
    Matrix m = MatrixMultiply(MatrixScaling(2, 2, 2), MatrixTranslation(1, 2, 3));
    ExpectVecNear(Vec3TransformCoord({1, 1, 1}, m), {3, 4, 5});
    Matrix n = MatrixMultiply(MatrixTranslation(1, 2, 3), MatrixScaling(2, 2, 2));
    ExpectVecNear(Vec3TransformCoord({1, 1, 1}, n), {4, 6, 8});
}

TEST(MathMatrix, RotationsTurnAxesTheLeftHandedWay) {
    // Each case turns one axis a quarter onto another. The last two set a single angle each, which
    // pins the argument order: yaw turns about y and pitch about x.
    struct Case {
        Matrix m;
        Vec3 in, out;
    } cases[] = {
        {MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationAxis({0, 1, 0}, kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationYawPitchRoll(kPi / 2, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationYawPitchRoll(0, kPi / 2, 0), {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) ExpectVecNear(Vec3TransformCoord(c.in, c.m), c.out);
}

TEST(MathMatrix, InverseUndoesAndSingularIsRefused) {
    Matrix m = MatrixMultiply(MatrixMultiply(MatrixScaling(2, 3, 4), MatrixRotationYawPitchRoll(0.3f, 0.5f, 0.7f)),
                              MatrixTranslation(5, -6, 7));
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(m, &inv));
    Matrix id = MatrixMultiply(m, inv);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(id, identity, 1e-5f);
    // The scales multiply to 2 * 3 * 4 = 24; rotation and translation leave the determinant alone.
    EXPECT_NEAR(MatrixDeterminant(m), 24.0f, 1e-3f);
    // A y scale of 0 makes the matrix singular. The output is filled beforehand to show that a
    // refused inverse leaves it as it was.
    Matrix marker = MatrixTranslation(9, 9, 9);
    Matrix out = marker;
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), &out));
    EXPECT_EQ(out.m[3][0], 9.0f);
}

TEST(MathVector, ProjectAndUnprojectRoundTrip) {
    Viewport vp{0, 0, 800, 600, 0.0f, 1.0f};
    Matrix proj = MatrixPerspectiveFovLH(kPi / 3, 800.0f / 600.0f, 1.0f, 1000.0f);
    Matrix view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    Matrix world = MatrixIdentity();
    // The origin lands in the middle of the screen.
    Vec3 centre = Vec3Project({0, 0, 0}, vp, proj, view, world);
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // Up in the world is up on the screen (smaller y).
    EXPECT_LT(Vec3Project({0, 1, 0}, vp, proj, view, world).y, 300.0f);
    // This point is 13 units ahead of the eye, between the near and far planes. Its projected z
    // has to be kept, since unprojecting needs the depth as well as x and y.
    Vec3 p{1.5f, -2.0f, 3.0f};
    Vec3 s = Vec3Project(p, vp, proj, view, world);
    Vec3 back;
    ASSERT_TRUE(Vec3Unproject(s, vp, proj, view, world, &back));
    ExpectVecNear(back, p, 1e-3f);
}

TEST(MathVector, TransformsAndHelpers) {
    Matrix t = MatrixTranslation(1, 2, 3);
    // A normal is a direction, so the translation must not move it.
    ExpectVecNear(Vec3TransformNormal({1, 0, 0}, t), {1, 0, 0});
    // A perspective transform leaves the view depth in w: z is 1 here, so w is 1.
    Vec4 h = Vec3Transform({1, 1, 1}, MatrixPerspectiveFovLH(kPi / 2, 1, 1, 2));
    EXPECT_NEAR(h.w, 1.0f, 1e-6f);
    // A zero vector has no direction; the result is zero rather than a division by zero length.
    ExpectVecNear(Vec3Normalize({0, 0, 0}), {0, 0, 0});
    ExpectVecNear(Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    ExpectVecNear(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    // Catmull-Rom passes through the inner points.
    Vec3 a{0, 0, 0}, b{1, 0, 0}, c{2, 1, 0}, d{3, 1, 0};
    ExpectVecNear(Vec3CatmullRom(a, b, c, d, 0), b);
    ExpectVecNear(Vec3CatmullRom(a, b, c, d, 1), c);
    // These points lie in the plane y = 1. Their order makes the normal point up, so (5, 3, 5) is
    // 3 - 1 = +2 away; the opposite winding would give -2.
    Plane pl = PlaneFromPoints({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    EXPECT_NEAR(PlaneDotCoord(pl, {5, 3, 5}), 2.0f, 1e-5f);
}

TEST(MathQuat, MatchesMatricesAndInterpolates) {
    // A quaternion stores half the angle: 90 degrees about y gives y = sin 45 and w = cos 45.
    Quat q = QuatRotationAxis({0, 1, 0}, kPi / 2);
    EXPECT_NEAR(q.y, std::sin(kPi / 4), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-6f);
    Matrix fromQ = MatrixRotationQuaternion(q);
    Matrix direct = MatrixRotationY(kPi / 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(fromQ.m[r][c], direct.m[r][c], 1e-6f);
    // Back from a matrix, for rotations that exercise each branch.
    const Matrix rotations[] = {MatrixRotationYawPitchRoll(0.2f, 0.4f, 0.1f), MatrixRotationX(3.0f),
                                MatrixRotationY(3.0f), MatrixRotationZ(3.0f)};
    for (const Matrix& m : rotations) {
        // Compared as matrices because q and -q are the same rotation, and either would be a
        // correct answer.
        Matrix again = MatrixRotationQuaternion(QuatRotationMatrix(m));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(again.m[r][c], m.m[r][c], 1e-5f);
    }
    // Multiply: first argument first.
    Quat qx = QuatRotationAxis({1, 0, 0}, kPi / 2), qy = QuatRotationAxis({0, 1, 0}, kPi / 2);
    // QuatMultiply(qx, qy) must mean x first and then y, the same order as MatrixMultiply, so code
    // can switch between the two forms without swapping arguments.
    Matrix both = MatrixRotationQuaternion(QuatMultiply(qx, qy));
    Matrix expected = MatrixMultiply(MatrixRotationX(kPi / 2), MatrixRotationY(kPi / 2));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(both.m[r][c], expected.m[r][c], 1e-5f);
    Matrix ypr = MatrixRotationQuaternion(QuatRotationYawPitchRoll(0.3f, 0.2f, 0.1f));
    Matrix yprDirect = MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ypr.m[r][c], yprDirect.m[r][c], 1e-5f);
    // Slerp half way between 0 and 90 degrees is 45 degrees, also via the negated quaternion.
    Quat half = QuatSlerp(QuatIdentity(), q, 0.5f);
    EXPECT_NEAR(half.y, std::sin(kPi / 8), 1e-5f);
    Quat negated{-q.x, -q.y, -q.z, -q.w};
    // The negated quaternion is 135 degrees from the identity in four dimensions, so slerp has to
    // flip a sign to take the short way. The long way would give |y| of about 0.92 instead of
    // 0.38.
    Quat half2 = QuatSlerp(QuatIdentity(), negated, 0.5f);
    EXPECT_NEAR(std::fabs(half2.y), std::sin(kPi / 8), 1e-5f);
    EXPECT_GT(half2.w, 0.0f);
}

TEST(MathMatrix, OrthoAndTransformation2D) {
    // Top is 0 and bottom is 600, so pixel coordinates with y running down map to clip space: (0,
    // 0) becomes the upper left corner, (-1, 1).
    Matrix o = MatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    ExpectVecNear(Vec3TransformCoord({0, 0, 0}, o), {-1, 1, 0});
    ExpectVecNear(Vec3TransformCoord({800, 600, 1}, o), {1, -1, 1});
    // A view 4 wide and 2 high reaches 2 and 1 from its centre, so (2, 1) at the far plane, z = 3,
    // is the corner (1, 1, 1).
    Matrix ol = MatrixOrthoLH(4, 2, 1, 3);
    ExpectVecNear(Vec3TransformCoord({2, 1, 3}, ol), {1, 1, 1});
    Vec2 scale{2, 2}, centre{1, 1}, move{10, 0};
    // A null scaling centre means the origin. Scaling about (1, 1) instead would start the turn
    // from (1, -1) and end elsewhere.
    Matrix t = MatrixTransformation2D(nullptr, 0, &scale, &centre, kPi / 2, &move);
    // Scaled to (2, 0), turned a quarter about (1, 1) to (2, 2), moved by 10 in x.
    ExpectVecNear(Vec3TransformCoord({1, 0, 0}, t), {12, 2, 0});
}
