/*
 * Checks how CMilkshapeModel reads and poses MS3D files. Source models are built in memory,
 * written out as files, in some tests after bytes were cut or overwritten, and loaded back through
 * the fixture's helpers. The loading tests then compare the accessors with the source. The posing
 * tests call SetupJoints once after a load, then SetFrame, and only then read joint matrices or
 * skinned vertices, because both depend on the frame last set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "contentgen/basic_models.h"
#include "model_fixture.h"
#include "models/milkshape_model.h"
#include "models/model.h"

namespace {

class MilkshapeModelTest : public ModelFixture {
protected:
    // A file that can't be opened arrives as a null pointer, which Load answers with false, so a
    // failed write shows up as a failed load.
    bool Load(const std::string& path) { return model.Load(std::fopen(path.c_str(), "rb")); }
    bool LoadModel(const content::Ms3dModel& source) { return Load(WriteModel("infantry.ms3d", source)); }
    // One object serves every load within a test, so a later load also has to replace whatever an
    // earlier one left behind.
    CMilkshapeModel model;
};

// Ten joints in a row along x, joint i at x = i; one vertex bound as the case says.
content::Ms3dModel BoneRow() {
    // The lift is proportional to the joint index, which lets the skinned height reveal the blend:
    // a vertex at y = 1 ends at 1 + 10 x the weighted index. The joints' different x positions
    // must cancel out, since only movement away from the bind pose may shift a vertex.
    content::Ms3dModel m;
    for (int i = 0; i < 10; ++i) {
        const std::string name = std::string("j").append(std::to_string(i));
        m.joints.push_back(MakeJoint(name.c_str(), "", static_cast<float>(i), 0, 0));
        // Every joint lifts by its own index times 10 at frame 0 onwards.
        m.joints.back().positionKeys = {MakeKeyframe(0, 0, static_cast<float>(i) * 10, 0)};
    }
    content::Ms3dVertex v;
    v.position[0] = 0;
    v.position[1] = 1;
    m.vertices.push_back(v);
    return m;
}

TEST_F(MilkshapeModelTest, OnlyVersionFourIsTaken) {
    content::Ms3dModel source = RichModel(3);
    EXPECT_FALSE(LoadModel(source));
    EXPECT_EQ(model.GetTriangleCount(), 0);
    // The same version 3 source loads through CModel, so the refusal above comes from this
    // loader's version rule and not from a malformed file.
    CModel other;
    EXPECT_EQ(other.LoadMS3D(WriteModel("v3.ms3d", source).c_str()), 1);
    EXPECT_TRUE(LoadModel(RichModel(4)));
    EXPECT_EQ(model.GetTriangleCount(), 14);
    EXPECT_FALSE(model.Load(nullptr));
}

TEST_F(MilkshapeModelTest, EveryFieldAndTailSectionIsKept) {
    content::Ms3dModel source = RichModel(4);
    source.vertices[0].extraBones[0] = 2;
    source.vertices[0].weights[0] = 70;
    source.vertices[0].weights[1] = 30;
    source.vertices[0].extra = 0xDEADBEEF;
    source.joints[1].colour[1] = 0.5f;
    source.materials[0].transparency = 0.75f;
    source.materials[0].alphaMap = "alpha.tga";
    source.jointSize = 2.5f;
    source.transparencyMode = 2;
    source.alphaRef = 0.125f;
    source.currentTime = 7;
    ASSERT_TRUE(LoadModel(source));
    EXPECT_EQ(model.GetVertex(0).boneIndices[0], 2);
    EXPECT_EQ(model.GetVertex(0).weights[1], 30);
    EXPECT_EQ(model.GetVertex(0).extra, 0xDEADBEEFu);
    EXPECT_EQ(model.GetVertex(0).referenceCount, 1);
    EXPECT_EQ(model.GetTriangle(3).smoothingGroup, 1);
    EXPECT_FLOAT_EQ(model.GetJoint(1).colour[1], 0.5f);
    EXPECT_STREQ(model.GetMaterial(0).alphaMap, "alpha.tga");
    EXPECT_FLOAT_EQ(model.GetMaterial(0).diffuse[3], 0.75f) << "alpha components take the transparency";
    EXPECT_FLOAT_EQ(model.GetMaterial(0).emissive[3], 0.75f);
    EXPECT_FLOAT_EQ(model.GetJointSize(), 2.5f);
    EXPECT_EQ(model.GetTransparencyMode(), 2);
    EXPECT_FLOAT_EQ(model.GetAlphaRef(), 0.125f);
    EXPECT_FLOAT_EQ(model.GetCurrentTime(), 7.0f);
    // The string is built from the whole range, so equality also shows that no terminating zero is
    // stored with the comment; one would make the lengths differ.
    EXPECT_EQ(std::string(model.GetComment().begin(), model.GetComment().end()), "model comment");
    EXPECT_EQ(std::string(model.GetGroup(1).comment.begin(), model.GetGroup(1).comment.end()), "skip me");
    EXPECT_EQ(std::string(model.GetJoint(2).comment.begin(), model.GetJoint(2).comment.end()), "joint comment");
    // Key times in frames: 0.5 s at 24 frames a second.
    EXPECT_FLOAT_EQ(model.GetJoint(1).rotationKeys[1].time, 12.0f);
}

TEST_F(MilkshapeModelTest, ZeroFrameRateBecomesOne) {
    content::Ms3dModel source = RichModel(4);
    // Key times are seconds multiplied by the rate. A rate of 0 would put every key at time 0,
    // while 1 leaves the key at 0.5 s on frame 0.5.
    source.framesPerSecond = 0;
    ASSERT_TRUE(LoadModel(source));
    EXPECT_FLOAT_EQ(model.GetFramesPerSecond(), 1.0f);
    EXPECT_FLOAT_EQ(model.GetJoint(1).rotationKeys[1].time, 0.5f);
}

TEST_F(MilkshapeModelTest, BlendWeightsFollowTheFormat) {
    struct Case {
        const char* what;
        int bones[4];
        uint8_t weights[3];
        float expectedY;  // 1 + 10 x the weighted joint index
    };
    // Weights are percentages for the first three bones. In the second case 30 and 30 leave 40 for
    // joint 9: 0.6 + 1.5 + 3.6 = 5.7, so y is 58. Weights of 100 and 100 become a half each,
    // giving index 3 and y = 31. Joint 40 doesn't exist in a row of ten, so joint 2 takes the full
    // share and y is 21. A first bone of -1 leaves the vertex unbound whatever the other slots
    // say.
    const Case cases[] = {
        {"one bone, no weights: that bone fully", {3, -1, -1, -1}, {0, 0, 0}, 31},
        {"the fourth bone takes what is left of 100",
         {2, 5, 7, 9},
         {30, 30, 0},
         1 + 10 * (0.3f * 2 + 0.3f * 5 + 0.4f * 9)},
        {"weights over 100 are scaled to sum to one", {2, 4, -1, -1}, {100, 100, 0}, 31},
        {"a missing joint's share goes to the others", {2, 40, -1, -1}, {50, 50, 0}, 21},
        {"an unbound vertex stays", {-1, 3, -1, -1}, {0, 100, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::Ms3dModel source = BoneRow();
        content::Ms3dVertex& v = source.vertices[0];
        v.boneIndex = static_cast<int8_t>(c.bones[0]);
        // The two arrays are offset by one: weights[0] belongs to boneIndex, while extraBones[0]
        // goes with weights[1]. The fourth bone, extraBones[2], has no weight of its own.
        for (int i = 0; i < 3; ++i) {
            v.extraBones[i] = static_cast<int8_t>(c.bones[i + 1]);
            v.weights[i] = c.weights[i];
        }
        ASSERT_TRUE(LoadModel(source));
        model.SetupJoints();
        model.SetFrame(0);
        float p[3];
        model.GetSkinnedVertex(model.GetVertex(0), p);
        EXPECT_NEAR(p[0], 0.0f, 1e-4);
        EXPECT_NEAR(p[1], c.expectedY, 1e-3);
        model.SetFrame(-1);
        model.GetSkinnedVertex(model.GetVertex(0), p);
        EXPECT_NEAR(p[1], 1.0f, 1e-5) << "bind pose gives the stored position";
    }
}

TEST_F(MilkshapeModelTest, HermitePositionsAndShortestArcRotations) {
    content::Ms3dModel source;
    source.framesPerSecond = 1;  // key times in the file are frames
    source.joints.push_back(MakeJoint("mover", "", 0, 0, 0));
    source.joints[0].positionKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(10, 8, -4, 2)};
    source.joints.push_back(MakeJoint("spinner", "", 0, 0, 0));
    // The second key is a full turn about x. Blending the angles would reach half a turn at frame
    // 5 and make m[1][1] -1; taking the shortest arc between the quaternions keeps it at 1
    // throughout.
    source.joints[1].rotationKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(10, 6.2831853f, 0, 0)};
    source.joints.push_back(MakeJoint("child", "mover", 1, 0, 0));
    ASSERT_TRUE(LoadModel(source));
    model.SetupJoints();
    EXPECT_EQ(model.GetJoint(2).parentIndex, 0);
    // Frame 5 lies midway between the keys, so x is half of 8. Frame 20 is past the last key and
    // holds its value, and a negative frame selects the bind pose.
    const struct {
        float frame;
        float x;
    } cases[] = {{-5, 0}, {0, 0}, {5, 4}, {10, 8}, {20, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        model.SetFrame(c.frame);
        const Matrix3x4& mover = model.GetJoint(0).global;
        EXPECT_NEAR(mover.m[0][3], c.frame < 0 ? 0 : c.x, 1e-5);
        EXPECT_NEAR(model.GetJoint(2).global.m[0][3], (c.frame < 0 ? 0 : c.x) + 1, 1e-5) << "child follows its parent";
        // A full turn is the same orientation as none: the quaternions are opposites.
        const Matrix3x4& spin = model.GetJoint(1).global;
        EXPECT_NEAR(spin.m[1][1], 1.0f, 1e-4);
        EXPECT_NEAR(spin.m[2][1], 0.0f, 1e-4);
    }
}

TEST_F(MilkshapeModelTest, ThreeKeysGetWrapAroundTangents) {
    content::Ms3dModel source;
    source.framesPerSecond = 1;
    source.joints.push_back(MakeJoint("j", "", 0, 0, 0));
    source.joints[0].positionKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(10, 10, 0, 0), MakeKeyframe(20, 0, 0, 0)};
    ASSERT_TRUE(LoadModel(source));
    model.SetupJoints();
    // The check after SetFrame relies on j referring to the model's own joint, whose global matrix
    // is updated by that call.
    const MilkshapeJoint& j = model.GetJoint(0);
    ASSERT_EQ(j.tangents.size(), 3u);
    // Key 0 uses key 2 as its previous key: d = P1 - P2 = 10, d1 = T0 - T2 = -20, d2 = 10.
    EXPECT_FLOAT_EQ(j.tangents[0].incoming[0], 10.0f * -20.0f / -10.0f);
    // The divisor is d1 + d2 = -20 + 10 = -10, so the incoming tangent is 20 and the outgoing one
    // -10.
    EXPECT_FLOAT_EQ(j.tangents[0].outgoing[0], 10.0f * 10.0f / -10.0f);
    // Both neighbours of key 1 sit at x = 0, so their difference, and with it the tangent, is
    // zero.
    EXPECT_FLOAT_EQ(j.tangents[1].incoming[0], 0.0f);
    // Exactly on a key the curve must pass through the stored position, whatever the tangents are.
    model.SetFrame(10);
    EXPECT_NEAR(j.global.m[0][3], 10.0f, 1e-5);
}

TEST_F(MilkshapeModelTest, DamagedFilesAreRefusedAndLeaveTheModelCleared) {
    const std::vector<uint8_t> whole = Bytes(RichModel(4));
    content::Ms3dModel noTail = RichModel(4);
    noTail.writeTail = false;
    const size_t jointsEnd = Bytes(noTail).size();
    int accepted = 0;
    // Every proper prefix is tried on the same model. The first refused length after an accepted
    // one therefore also proves that a failed load wipes the data of the previous success.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        testing::internal::CaptureStdout();
        const bool ok = Load(WriteBytes("cut.ms3d", cut));
        testing::internal::GetCapturedStdout();
        if (ok) {
            ++accepted;
            ASSERT_GE(length, jointsEnd) << "only a cut between the optional sections loads";
        } else {
            ASSERT_EQ(model.GetTriangleCount(), 0);
            ASSERT_EQ(model.GetJointCount(), 0);
            ASSERT_FLOAT_EQ(model.GetFramesPerSecond(), 24.0f);
        }
    }
    EXPECT_EQ(accepted, 4) << "after the joints, the comments, the vertex extras and the joint extras";

    std::vector<uint8_t> hugeComment = whole;
    const size_t firstCommentLength = jointsEnd + 4 + 4 + 4;  // sub-version, group comment count, index
    // The length claims far more bytes than the file holds, so it has to be refused rather than
    // read.
    Poke<int32_t>(hugeComment, firstCommentLength, 0x7FFFFFFF);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Load(WriteBytes("comment.ms3d", hugeComment)));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CMilkshapeModel::[Refused model"), std::string::npos);

    std::vector<uint8_t> badTriangle = whole;
    // The offset passes the header, the vertex count, 15 bytes for each vertex, the triangle count
    // and the first triangle's flags. It lands on that triangle's first vertex index, and 65535 is
    // beyond the vertex list.
    Poke<uint16_t>(badTriangle, content::kMs3dHeaderSize + 2 + RichModel(4).vertices.size() * 15 + 2 + 2, 0xFFFF);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Load(WriteBytes("triangle.ms3d", badTriangle)));
    testing::internal::GetCapturedStdout();
}

TEST_F(MilkshapeModelTest, CommentOfAnUnknownRecordIsDropped) {
    content::Ms3dModel source = RichModel(4);
    source.groups[1].comment.clear();
    source.groups[0].comment = "x";
    std::vector<uint8_t> bytes = Bytes(source);
    content::Ms3dModel noTail = source;
    noTail.writeTail = false;
    // Skips the sub-version and the group comment count to reach the first record's index. Group
    // 99 doesn't exist, yet the record's text must still be consumed, or the model comment after
    // it would be misread.
    const size_t groupCommentIndex = Bytes(noTail).size() + 4 + 4;
    Poke<int32_t>(bytes, groupCommentIndex, 99);
    ASSERT_TRUE(Load(WriteBytes("comments.ms3d", bytes)));
    EXPECT_TRUE(model.GetGroup(0).comment.empty());
    EXPECT_EQ(std::string(model.GetComment().begin(), model.GetComment().end()), "model comment");
}

TEST_F(MilkshapeModelTest, EmptyCommentsAreTaken) {
    content::Ms3dModel noTail = RichModel(4);
    noTail.writeTail = false;
    std::vector<uint8_t> bytes = Bytes(noTail);
    // Comments of sub-version 1: one empty group comment, no material or joint
    // comments, then an empty model comment; the file ends after them.
    for (int32_t value : {1, 1, 0, 0, 0, 0, 1, 0}) {
        const size_t at = bytes.size();
        // Poke overwrites bytes in place, so the room for each value has to be added first.
        bytes.resize(at + 4);
        Poke<int32_t>(bytes, at, value);
    }
    ASSERT_TRUE(Load(WriteBytes("empty_comments.ms3d", bytes)));
    EXPECT_TRUE(model.GetGroup(0).comment.empty());
    EXPECT_TRUE(model.GetComment().empty());
}

TEST_F(MilkshapeModelTest, GeneratedSoldierStandsWalksAndFalls) {
    ASSERT_TRUE(LoadModel(content::BuildMarineAnimated()));
    model.SetupJoints();
    // Leaves the model posed at the requested frame; the height is the y translation of the head's
    // global matrix.
    auto headHeight = [&](float frame) {
        model.SetFrame(frame);
        const int head = model.FindJointIndex("head");
        return model.GetJoint(head).global.m[1][3];
    };
    const float standing = headHeight(5);
    // Frame 5 must keep the head at its bind pose height, which makes it a fair reference for the
    // fall.
    EXPECT_NEAR(standing, headHeight(-1), 1e-4);
    EXPECT_LT(headHeight(90), standing - 1.0f) << "the dead pose lies on the ground";
    // Walking swings the legs: a leg vertex moves between frames 16 and 26.
    int legVertex = model.GetTriangle(model.GetGroup(0).triangleIndices[0]).vertexIndices[0];
    float a[3], b[3];
    // The pose lives in the model, so the first position is copied out before the next SetFrame
    // replaces it.
    model.SetFrame(16);
    model.GetSkinnedVertex(model.GetVertex(legVertex), a);
    model.SetFrame(26);
    model.GetSkinnedVertex(model.GetVertex(legVertex), b);
    EXPECT_GT(std::fabs(a[2] - b[2]) + std::fabs(a[1] - b[1]), 0.1f);
}

}  // namespace
