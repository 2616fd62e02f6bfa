/*
 * Checks how a loaded model's joints are bound, animated, looked up and edited, and then the
 * matrix functions beneath. Most tests write the small Skeleton model to a file, load it, call
 * RestartAnimation, advance the virtual clock and call AdvanceAnimation before reading m_Final.
 * Matrices act on row vectors: the translation stands in row 3, and in a product the left matrix
 * is applied first. The expected values of the pose tests rest on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/timer.h"
#include "model_fixture.h"
#include "models/model.h"
#include "models/model_matrix.h"

namespace {

using ModelJointsTest = ModelFixture;

// One unbound vertex at the origin plus one vertex per joint, so every joint is used.
content::Ms3dModel Skeleton() {
    content::Ms3dModel m;
    m.framesPerSecond = 10;
    m.totalFrames = 10;  // 1000 ms
    // The arm stands at (0, 2, 0) and the hand is offset from it by (1, 0, 0), which puts the hand
    // at (1, 2, 0) in model space.
    m.joints.push_back(MakeJoint("arm", "", 0, 2, 0));
    m.joints.push_back(MakeJoint("hand", "arm", 1, 0, 0));
    // The turn grows from 0 to 1 radian in one second, so the expected angle in radians is simply
    // the time in seconds.
    m.joints[0].rotationKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(1, 1, 0, 0)};
    content::Ms3dVertex v;
    // The vertex lies at (1, 3, 0) in model space and is bound to the arm.
    v.position[0] = 1;
    v.position[1] = 3;
    v.boneIndex = 0;
    m.vertices.push_back(v);
    return m;
}

// Stored positions of bound vertices are in joint space, so the joint's m_Final brings them back
// to model space. The bone index is used unchecked: the vertex must be bound.
Vec4 PosedPosition(const CModel& model, int vertex) {
    const ModelVertex& v = model.m_pVertices[vertex];
    Vec4 p = {v.m_Position[0], v.m_Position[1], v.m_Position[2], 1.0f};
    TransformVector4(&model.m_pJoints[v.m_BoneIndex].m_Final, &p);
    return p;
}

// The angle about x of a pose whose rotation is about x only.
float AngleAboutX(const Matrix4x4& m) { return std::atan2(m.m[1][2], m.m[1][1]); }

TEST_F(ModelJointsTest, BoundVerticesMoveIntoJointSpaceAndBack) {
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", Skeleton()).c_str()), 1);
    // Loading takes the arm's place off the vertex: (1, 3, 0) - (0, 2, 0) = (1, 1, 0).
    EXPECT_FLOAT_EQ(model.m_pVertices[0].m_Position[0], 1.0f);
    EXPECT_FLOAT_EQ(model.m_pVertices[0].m_Position[1], 1.0f);
    EXPECT_FLOAT_EQ(model.m_pVertices[0].m_Position[2], 0.0f);
    // At time 0 the first key has no turn, so the pose equals the bind pose and the vertex must
    // return to (1, 3, 0).
    model.RestartAnimation();
    const Vec4 p = PosedPosition(model, 0);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // The child's bind pose is its offset after the parent's.
    EXPECT_FLOAT_EQ(model.m_pJoints[1].m_Absolute.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(model.m_pJoints[1].m_Absolute.m[3][1], 2.0f);
}

TEST_F(ModelJointsTest, RotationKeysInterpolateAtChosenTimes) {
    struct Case {
        double ms;
        bool looping;
        float angle;
        double timerAfter;
    };
    // The animation lasts 1000 ms. At 1500 ms a looping model starts again at 0, not at the
    // remainder of 500, while one that does not loop holds its last key and lets the timer run on.
    const Case cases[] = {
        {0, true, 0.0f, 0},    {250, true, 0.25f, 250},   {999, true, 0.999f, 999},
        {1500, true, 0.0f, 0}, {1500, false, 1.0f, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        CModel model;
        ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", Skeleton()).c_str()), 1);
        model.m_Looping = c.looping;
        // The virtual clock keeps running from case to case, so the timer is restarted to make
        // c.ms count from zero.
        model.RestartAnimation();
        clock.Advance(c.ms);
        model.AdvanceAnimation();
        EXPECT_NEAR(AngleAboutX(model.m_pJoints[0].m_Final), c.angle, 1e-5);
        EXPECT_NEAR(model.m_pTimer->GetTime(), c.timerAfter, 1e-3);
        // The root keeps its offset from the bind pose.
        EXPECT_FLOAT_EQ(model.m_pJoints[0].m_Final.m[3][1], 2.0f);
    }
}

// At 500 ms the arm has turned by half a radian, yet the hand, which has no keys of either kind,
// stays at its absolute bind matrix and does not follow. A joint with translation keys alone
// behaves differently, as the next test shows.
TEST_F(ModelJointsTest, ChildWithoutKeysKeepsItsBindPose) {
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", Skeleton()).c_str()), 1);
    model.RestartAnimation();
    clock.Advance(500);
    model.AdvanceAnimation();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(model.m_pJoints[1].m_Final.m[i / 4][i % 4], model.m_pJoints[1].m_Absolute.m[i / 4][i % 4]);
}

TEST_F(ModelJointsTest, TranslationKeysNeverMoveAJoint) {
    content::Ms3dModel m = Skeleton();
    // Half way these keys would give an offset of 4.5 on each axis; none of it may show up in the
    // pose.
    m.joints[1].positionKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(1, 9, 9, 9)};
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", m).c_str()), 1);
    model.RestartAnimation();
    clock.Advance(500);
    model.AdvanceAnimation();
    // Translation keys but no rotation keys: no turn of its own, follows its parent.
    EXPECT_EQ(model.m_pJoints[1].m_CurrentRotationKeyframe, 0);
    // MatrixMultiply leaves its product in the second argument, so expected starts as the parent's
    // pose and becomes relative x parent.
    Matrix4x4 expected = model.m_pJoints[0].m_Final;
    MatrixMultiply(&model.m_pJoints[1].m_Relative, &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(model.m_pJoints[1].m_Final.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-6) << i;
}

TEST_F(ModelJointsTest, MissingJointIsToldApartFromJointZero) {
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", Skeleton()).c_str()), 1);
    EXPECT_EQ(model.FindJoint("hand"), 1);
    // FindJoint answers 0 for an unknown name, which is also the index of the first joint. Only
    // FindJointIndex, with its -1, tells the two apart.
    EXPECT_EQ(model.FindJoint("turret"), 0);
    EXPECT_EQ(model.FindJointIndex("turret"), -1);
    EXPECT_EQ(model.FindJointIndex("arm"), 0);
}

TEST_F(ModelJointsTest, KeyframeSetterWritesOnlyInsideItsArrays) {
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", Skeleton()).c_str()), 1);
    // The last argument chooses the array: 1 for rotation keys, 0 for translation keys. The time
    // is given in milliseconds, as it is stored.
    model.SetJointKeyframe(0, 1, 800, 0.5f, 0, 0, 1);
    EXPECT_FLOAT_EQ(model.m_pJoints[0].m_pRotationKeyframes[1].m_Time, 800.0f);
    EXPECT_FLOAT_EQ(model.m_pJoints[0].m_pRotationKeyframes[1].m_Parameter[0], 0.5f);
    testing::internal::CaptureStdout();
    model.SetJointKeyframe(0, 2, 0, 0, 0, 0, 1);  // past the rotation keys
    model.SetJointKeyframe(0, 0, 0, 0, 0, 0, 0);  // joint 0 has no translation keys
    model.SetJointKeyframe(5, 0, 0, 0, 0, 0, 1);  // no such joint
    model.SetJointKeyframe(-1, 0, 0, 0, 0, 0, 1);
    std::string log = testing::internal::GetCapturedStdout();
    // Each of the four refused calls prints exactly one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
}

TEST_F(ModelJointsTest, RotationSettersAndPoseCopy) {
    CModel a, b;
    ASSERT_EQ(a.LoadMS3D(WriteModel("a.ms3d", Skeleton()).c_str()), 1);
    ASSERT_EQ(b.LoadMS3D(WriteModel("b.ms3d", Skeleton()).c_str()), 1);
    a.RestartAnimation();
    b.RestartAnimation();
    // The letter 'h' reaches "hand" and leaves "arm" as it was.
    a.SetJointRotationDegreesByLetter('h', 90, 0, 0);
    EXPECT_NEAR(AngleAboutX(a.m_pJoints[1].m_Final), MODEL_PI / 2, 1e-5);
    EXPECT_NEAR(AngleAboutX(a.m_pJoints[0].m_Final), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(a.m_pJoints[1].m_Final.m[3][0], 1.0f) << "the translation stays";
    a.SetJointRotationDegrees(7, 1, 2, 3);  // outside the array: nothing happens
    b.CopyJointPoses(a);
    EXPECT_NEAR(AngleAboutX(b.m_pJoints[1].m_Final), MODEL_PI / 2, 1e-5);
    // Only the source's joint is renamed, so a '-' in the source's name is enough to hold the copy
    // back.
    std::strcpy(a.m_pJoints[0].m_Name, "-arm");
    a.SetJointRotationDegrees(0, 45, 0, 0);
    b.CopyJointPoses(a);
    EXPECT_NEAR(AngleAboutX(b.m_pJoints[0].m_Final), 0.0f, 1e-6) << "joints named with '-' are not copied";
}

TEST_F(ModelJointsTest, JointListingHasOneLinePerJoint) {
    content::Ms3dModel m = Skeleton();
    m.joints[1].positionKeys = {MakeKeyframe(0, 0, 0, 0)};
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("arm.ms3d", m).c_str()), 1);
    testing::internal::CaptureStdout();
    model.LogJoints();
    // The three numbers are the offsets from the file, relative to the parent: the hand is listed
    // at (1, 0, 0), not at its model-space place (1, 2, 0).
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0.000000 2.000000 0.000000 'arm' 0\n1.000000 0.000000 0.000000 'hand' 1\n");
}

TEST(ModelMatrixTest, MultiplyAppliesTheFirstMatrixFirst) {
    Matrix4x4 a, b;
    MatrixIdentity(&a);
    MatrixIdentity(&b);
    const Vec3 quarterTurnZ = {0, 0, MODEL_PI / 2};
    MatrixRotationEuler(&a, &quarterTurnZ);
    const Vec3 move = {10, 0, 0};
    MatrixSetTranslation(&b, &move);
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). In the other order it would move
    // to (11, 0, 0) first and end at (0, 11, 0).
    MatrixMultiply(&a, &b);  // b = a x b: turn, then move
    Vec4 p = {1, 0, 0, 1};
    TransformVector4(&b, &p);
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    EXPECT_NEAR(p.z, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(b.m[3][3], 1.0f);
}

TEST(ModelMatrixTest, EulerLeavesTranslationAndInverseUndoesTheTurn) {
    Matrix4x4 m, inverse;
    MatrixIdentity(&m);
    MatrixIdentity(&inverse);
    const Vec3 t = {4, 5, 6};
    MatrixSetTranslation(&m, &t);
    const Vec3 degrees = {30, -45, 60};
    // The rotation is written into a matrix that already holds a translation, which must survive.
    MatrixRotationEulerDegrees(&m, &degrees);
    EXPECT_FLOAT_EQ(m.m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 6.0f);
    MatrixRotationEulerInverseDegrees(&inverse, &degrees);
    Vec4 v = {1, 2, 3, 1};
    // TransformNormal leaves out the translation, so the inverse turn alone brings the vector
    // back.
    TransformNormal(&m, &v);
    TransformNormal(&inverse, &v);
    EXPECT_NEAR(v.x, 1.0f, 1e-5);
    EXPECT_NEAR(v.y, 2.0f, 1e-5);
    EXPECT_NEAR(v.z, 3.0f, 1e-5);
    // Into the matrix's space and back: translation off, then the inverse turn.
    Vec4 moved = {1, 2, 3, 1};
    TransformVector4(&m, &moved);
    Vec3 back = {moved.x, moved.y, moved.z};
    // The forward transform turns first and moves last, so the way back must undo the move before
    // the turn.
    MatrixInverseTranslateVector(&m, &back);
    MatrixInverseRotateVector(&m, &back);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 2.0f, 1e-5);
    EXPECT_NEAR(back.z, 3.0f, 1e-5);
}

}  // namespace
