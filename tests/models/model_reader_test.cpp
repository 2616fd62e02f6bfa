/*
 * Checks that LoadMS3D keeps what a good MilkShape file holds and refuses a damaged one. Good
 * models are compared with the source they were written from; bad ones come from patching single
 * bytes, cutting the file short or spoiling the source before it is written. A refusal returns 0
 * and, as a rule, leaves an empty model. The exception is a joint whose parent does not exist:
 * that also returns 0, but keeps the mesh without its joints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model_fixture.h"
#include "models/milkshape_model.h"
#include "models/model.h"

namespace {

using ModelReaderTest = ModelFixture;

// Counts and pointers are both tested, so a count left behind without its array, or an array
// without its count, is noticed.
bool IsEmpty(const CModel& m) {
    return m.m_NumGroups == 0 && m.m_NumMaterials == 0 && m.m_NumTriangles == 0 && m.m_NumVertices == 0 &&
           m.m_NumJoints == 0 && !m.m_pGroups && !m.m_pMaterials && !m.m_pTriangles && !m.m_pVertices && !m.m_pJoints;
}

TEST_F(ModelReaderTest, RoundTripKeepsEveryRecordOfBothVersions) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        content::Ms3dModel source = RichModel(version);
        CModel model;
        ASSERT_EQ(model.LoadMS3D(WriteModel("rich.ms3d", source).c_str()), 1);

        ASSERT_EQ(model.m_NumVertices, static_cast<int>(source.vertices.size()));
        ASSERT_EQ(model.m_NumTriangles, static_cast<int>(source.triangles.size()));
        ASSERT_EQ(model.m_NumGroups, 2);
        ASSERT_EQ(model.m_NumMaterials, 2);
        ASSERT_EQ(model.m_NumJoints, 3);

        // Unbound vertices (the quad) keep their positions; triangles keep corners and texture coordinates.
        for (int i = 0; i < model.m_NumVertices; ++i) {
            EXPECT_EQ(model.m_pVertices[i].m_BoneIndex, source.vertices[i].boneIndex);
            // Bound vertices have been moved into joint space, so their positions no longer equal
            // those in the file.
            if (source.vertices[i].boneIndex >= 0) continue;
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(model.m_pVertices[i].m_Position[k], source.vertices[i].position[k]);
        }
        for (int i = 0; i < model.m_NumTriangles; ++i)
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(model.m_pTriangles[i].m_VertexIndices[c], source.triangles[i].vertexIndices[c]);
                EXPECT_FLOAT_EQ(model.m_pTriangles[i].m_S[c], source.triangles[i].s[c]);
                EXPECT_FLOAT_EQ(model.m_pTriangles[i].m_T[c], source.triangles[i].t[c]);
            }
        EXPECT_STREQ(model.m_pGroups[0].m_Name, "*body");
        EXPECT_STREQ(model.m_pGroups[1].m_Name, "_hidden");
        EXPECT_EQ(model.m_pGroups[1].m_MaterialIndex, 1);
        EXPECT_EQ(model.m_pGroups[0].m_NumTriangles, 12);
        // The box owns triangles 0 to 11 and the quad 12 and 13, so the quad's second index is 13.
        EXPECT_EQ(model.m_pGroups[1].m_pTriangleIndices[1], 13);

        const ModelMaterial& blue = model.m_pMaterials[1];
        EXPECT_STREQ(blue.m_pName, "Blue");
        EXPECT_STREQ(blue.m_pTextureFilename, "data\\textures\\blue.tga");
        EXPECT_FLOAT_EQ(blue.m_Shininess, 12.5f);
        EXPECT_FLOAT_EQ(blue.m_Ambient[3], 0.25f);
        EXPECT_FLOAT_EQ(blue.m_Diffuse[2], 1.0f);
        // Loading records the texture's file name only; no texture is attached yet.
        EXPECT_EQ(blue.m_Texture, -1);

        // 30 frames at 24 a second; key times in milliseconds; names in lower case, parents by name.
        EXPECT_DOUBLE_EQ(model.m_TotalTime, 1250.0);
        // The file gives this key's time as 0.5 seconds.
        EXPECT_FLOAT_EQ(model.m_pJoints[1].m_pRotationKeyframes[1].m_Time, 500.0f);
        EXPECT_EQ(model.m_pJoints[1].m_pRotationKeyframes[1].m_JointIndex, 1);
        EXPECT_FLOAT_EQ(model.m_pJoints[1].m_pTranslationKeyframes[1].m_Parameter[2], 5.0f);
        EXPECT_STREQ(model.m_pJoints[1].m_Name, "turret");
        EXPECT_EQ(model.m_pJoints[0].m_Parent, -1);
        // The file says "ROOT" for this parent and the joint is called "Root", so the match
        // ignored case.
        EXPECT_EQ(model.m_pJoints[1].m_Parent, 0);
        EXPECT_EQ(model.m_pJoints[2].m_Parent, 1);
        EXPECT_EQ(model.FindJoint("barrel"), 2);
        EXPECT_EQ(model.FindJointIndex("Barrel"), -1) << "look-up is exact, names are stored in lower case";
    }
}

TEST_F(ModelReaderTest, VersionFourTailIsIgnored) {
    content::Ms3dModel withTail = RichModel(4);
    content::Ms3dModel without = withTail;
    // The two sources differ in nothing but this switch.
    without.writeTail = false;
    CModel a, b;
    ASSERT_EQ(a.LoadMS3D(WriteModel("a.ms3d", withTail).c_str()), 1);
    ASSERT_EQ(b.LoadMS3D(WriteModel("b.ms3d", without).c_str()), 1);
    // Field by field: the records' padding bytes are never read, so they may differ.
    ASSERT_EQ(a.m_NumVertices, b.m_NumVertices);
    for (int i = 0; i < a.m_NumVertices; ++i) {
        EXPECT_EQ(a.m_pVertices[i].m_BoneIndex, b.m_pVertices[i].m_BoneIndex) << i;
        EXPECT_EQ(0, std::memcmp(a.m_pVertices[i].m_Position, b.m_pVertices[i].m_Position, sizeof(float[3]))) << i;
    }
    ASSERT_EQ(a.m_NumTriangles, b.m_NumTriangles);
    for (int i = 0; i < a.m_NumTriangles; ++i) {
        const ModelTriangle& x = a.m_pTriangles[i];
        const ModelTriangle& y = b.m_pTriangles[i];
        EXPECT_EQ(0, std::memcmp(x.m_VertexNormals, y.m_VertexNormals, sizeof(x.m_VertexNormals))) << i;
        EXPECT_EQ(0, std::memcmp(x.m_S, y.m_S, sizeof(x.m_S))) << i;
        EXPECT_EQ(0, std::memcmp(x.m_T, y.m_T, sizeof(x.m_T))) << i;
        EXPECT_EQ(0, std::memcmp(x.m_VertexIndices, y.m_VertexIndices, sizeof(x.m_VertexIndices))) << i;
    }
    ASSERT_EQ(a.m_NumJoints, b.m_NumJoints);
    // Both joints come from the same numbers by the same steps, so the matrices can be compared
    // bit for bit.
    for (int j = 0; j < a.m_NumJoints; ++j)
        EXPECT_EQ(0, std::memcmp(&a.m_pJoints[j].m_Absolute, &b.m_pJoints[j].m_Absolute, sizeof(Matrix4x4))) << j;
}

TEST_F(ModelReaderTest, GroupBoxAlwaysContainsTheOrigin) {
    content::Ms3dModel m;
    // The box lies wholly to one side of the origin on every axis, so each axis shows one bound
    // being pulled to 0.
    const float mn[3] = {5, 1, -3}, mx[3] = {7, 2, -1};
    content::AddBox(m, "crate", -1, mn, mx);
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("box.ms3d", m).c_str()), 1);
    const ModelGroup& g = model.m_pGroups[0];
    // The order is minimum then maximum for x, y and z. The file's 5..7, 1..2 and -3..-1 become
    // 0..7, 0..2 and -3..0.
    const float expected[6] = {0, 7, 0, 2, -3, 0};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(g.m_Box[k], expected[k]) << k;
    // The centre is taken from the widened box: (0 + 7) / 2 = 3.5, not the 6 of the box as drawn.
    EXPECT_FLOAT_EQ(g.m_Centre[0], 3.5f);
    EXPECT_FLOAT_EQ(g.m_Centre[1], 1.0f);
    EXPECT_FLOAT_EQ(g.m_Centre[2], -1.5f);
    EXPECT_EQ(g.m_MaterialIndex, -1);
}

TEST_F(ModelReaderTest, FullLengthNamesAreKeptAndTerminated) {
    content::Ms3dModel m = RichModel(4);
    // These names fill their fields in the file to the last byte and leave no room for a
    // terminating zero, so the loaded copy needs one byte more. The final 'X' shows whether the
    // 32nd character survives.
    const std::string name32(32, 'G'), joint32 = std::string(31, 'J') + "X";
    const std::string texture128(128, 't');
    m.groups[0].name = name32;
    m.materials[0].name = name32;
    m.materials[0].texture = texture128;
    m.joints[2].name = joint32;
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("names.ms3d", m).c_str()), 1);
    EXPECT_EQ(std::string(model.m_pGroups[0].m_Name), name32);
    EXPECT_EQ(std::string(model.m_pMaterials[0].m_pName), name32);
    EXPECT_EQ(std::string(model.m_pMaterials[0].m_pTextureFilename), texture128);
    EXPECT_EQ(std::string(model.m_pJoints[2].m_Name), std::string(31, 'j') + "x");
}

TEST_F(ModelReaderTest, ForeignHeadersAreRefused) {
    const std::vector<uint8_t> good = Bytes(RichModel(4));
    struct Case {
        const char* what;
        size_t offset;
        uint8_t byte;
    };
    // The identifier takes bytes 0 to 9 and the version the four bytes from 10. A 1 in byte 13
    // makes the version 0x01000004, which a reader looking only at the low byte would take for 4.
    const Case cases[] = {
        {"first identifier letter", 0, 'm'},
        {"last identifier digit", 9, '1'},
        {"version 2", 10, 2},
        {"version 5", 10, 5},
        {"version high byte", 13, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        // Each case starts from a fresh copy of the good file, so exactly one byte is wrong.
        bytes[c.offset] = c.byte;
        CModel model;
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.LoadMS3D(WriteBytes("bad.ms3d", bytes).c_str()), 0);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("CModel::[Refused model"), std::string::npos) << log;
        EXPECT_TRUE(IsEmpty(model));
    }
    CModel missing;
    EXPECT_EQ(missing.LoadMS3D((dir + "/none.ms3d").c_str()), 0);
    // A null path is refused in the same way as a path that does not exist.
    EXPECT_EQ(missing.LoadMS3D(nullptr), 0);
    EXPECT_TRUE(IsEmpty(missing));
}

TEST_F(ModelReaderTest, EveryTruncationIsRefusedAndLeavesAnEmptyModel) {
    // Version 3 is used because a version 4 file still loads without its tail, so some of its cuts
    // would rightly succeed.
    content::Ms3dModel source = RichModel(3);
    const std::vector<uint8_t> whole = Bytes(source);
    // Lengths run from the empty file to one byte short of the whole, so the cut falls once at
    // each possible place, between records as well as inside them.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        CModel model;
        testing::internal::CaptureStdout();
        const int result = model.LoadMS3D(WriteBytes("cut.ms3d", cut).c_str());
        // The text is thrown away, but the capture has to be ended before the next round can start
        // one.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << "length " << length;
        ASSERT_TRUE(IsEmpty(model)) << "length " << length;
        // An empty model must remain usable: advancing it does nothing harmful, and the getters
        // hand out an empty group and an empty material for an index it does not have.
        model.AdvanceAnimation();
        EXPECT_EQ(model.GetGroup(0).m_NumTriangles, 0);
        EXPECT_STREQ(model.GetMaterial(0).m_pTextureFilename, "");
    }
}

TEST_F(ModelReaderTest, BadCountsAndIndicesAreRefused) {
    const content::Ms3dModel source = RichModel(4);
    const std::vector<uint8_t> good = Bytes(source);
    // The offsets below walk through the file in its own order. Each section begins with a
    // two-byte count, followed by its records, so the next section starts at count + 2 + records x
    // size.
    const size_t vertexCount = content::kMs3dHeaderSize;
    const size_t triangles = vertexCount + 2 + source.vertices.size() * content::kMs3dVertexSize;
    const size_t groups = triangles + 2 + source.triangles.size() * content::kMs3dTriangleSize;
    // Past the group count, a group has one byte and a 32-byte name before its triangle count.
    const size_t group0TriangleCount = groups + 2 + 1 + 32;
    // The material index follows the triangle list, at two bytes for each index.
    const size_t group0Material = group0TriangleCount + 2 + 2 * source.groups[0].triangleIndices.size();
    // The 1 steps over the first group's material byte. The second group's fixed part is 1 + 32 +
    // 2 + 1 = 36 bytes, plus its own triangle list.
    const size_t materials = group0Material + 1 + 36 + 2 * source.groups[1].triangleIndices.size();
    // Another 12 bytes lie between the last material and the joint count.
    const size_t joints = materials + 2 + source.materials.size() * content::kMs3dMaterialSize + 12;
    struct Case {
        const char* what;
        size_t offset;
        int size;
        int32_t value;
    };
    // Valid indices end at 2 for joints, 1 for materials and 13 for triangles, so joint 3 is the
    // first that is missing. A group's material may be -1, meaning none, but nothing lower.
    const Case cases[] = {
        {"huge vertex count", vertexCount, 2, 0xFFFF},
        {"huge triangle count", triangles, 2, 0xFFFF},
        {"huge group count", groups, 2, 0xFFFF},
        {"huge group triangle count", group0TriangleCount, 2, 0xFFFF},
        {"triangle names a missing vertex", triangles + 2 + 2, 2, 0x7FFF},
        {"group names a missing triangle", group0TriangleCount + 2, 2, 500},
        {"group names a missing material", group0Material, 1, 9},
        {"group material below -1", group0Material, 1, -5},
        {"vertex names a missing joint", vertexCount + 2 + 13, 1, 3},
        {"huge material count", materials, 2, 0xFFFF},
        {"huge joint count", joints, 2, 0xFFFF},
        {"huge rotation key count", joints + 2 + 89, 2, 0xFFFF},
        {"huge translation key count", joints + 2 + 91, 2, 0xFFFF},
    };
    // These two checks catch a slip in the offset sums, which would otherwise patch some other
    // byte and test the wrong thing. One byte is enough because both counts are small.
    ASSERT_EQ(good[materials], source.materials.size());
    ASSERT_EQ(good[joints], source.joints.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        // The width has to match the field: two bytes written over a one-byte material or bone
        // index would spoil its neighbour too.
        if (c.size == 2)
            Poke<uint16_t>(bytes, c.offset, static_cast<uint16_t>(c.value));
        else
            Poke<int8_t>(bytes, c.offset, static_cast<int8_t>(c.value));
        CModel model;
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.LoadMS3D(WriteBytes("bad.ms3d", bytes).c_str()), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(IsEmpty(model));
    }
}

TEST_F(ModelReaderTest, NonFiniteNumbersAndMisplacedParentsAreRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*spoil)(content::Ms3dModel& m);
        const char* reason;  // in the log of both readers
    };
    // The cycle case makes the first joint a child of the third, which itself descends from the
    // first. The parent exists by name in both parent cases, so it is its place that gets the file
    // refused.
    const Case cases[] = {
        {"NaN vertex", [](content::Ms3dModel& m) { m.vertices[1].position[0] = std::nanf(""); }, "not finite"},
        {"infinite frame rate", [](content::Ms3dModel& m) { m.framesPerSecond = INFINITY; }, "not finite"},
        {"NaN frame rate", [](content::Ms3dModel& m) { m.framesPerSecond = std::nanf(""); }, "not finite"},
        {"NaN joint rotation", [](content::Ms3dModel& m) { m.joints[1].rotation[2] = std::nanf(""); }, "not finite"},
        {"joint its own parent", [](content::Ms3dModel& m) { m.joints[1].parentName = "Turret"; }, "parent"},
        {"joints in a cycle", [](content::Ms3dModel& m) { m.joints[0].parentName = "Barrel"; }, "parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::Ms3dModel source = RichModel(4);
        c.spoil(source);
        const std::string path = WriteModel("spoilt.ms3d", source);
        CModel model;
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.LoadMS3D(path.c_str()), 0);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(model.m_NumJoints, 0);
        // The second reader gets the same file and must give the same reason.
        CMilkshapeModel milkshape;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(milkshape.Load(std::fopen(path.c_str(), "rb")));
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

TEST_F(ModelReaderTest, UnknownParentCostsOnlyTheJoints) {
    content::Ms3dModel orphan = RichModel(4);
    orphan.joints[2].parentName = "nobody";
    CModel model;
    // A good model is loaded first, so joints that remained from it would be seen after the failed
    // load.
    ASSERT_EQ(model.LoadMS3D(WriteModel("good.ms3d", RichModel(4)).c_str()), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(model.LoadMS3D(WriteModel("orphan.ms3d", orphan).c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("names a parent 'nobody' that does not exist"),
              std::string::npos);

    // The mesh stays whole and unbound, every vertex where the file puts it.
    ASSERT_EQ(model.m_NumVertices, static_cast<int>(orphan.vertices.size()));
    ASSERT_EQ(model.m_NumTriangles, static_cast<int>(orphan.triangles.size()));
    ASSERT_EQ(model.m_NumGroups, 2);
    ASSERT_EQ(model.m_NumMaterials, 2);
    EXPECT_EQ(model.m_NumJoints, 0);
    EXPECT_EQ(model.m_pJoints, nullptr);
    for (int i = 0; i < model.m_NumVertices; ++i) {
        // Vertices that named a joint are unbound, since no joint is left for them to point at.
        EXPECT_EQ(model.m_pVertices[i].m_BoneIndex, -1);
        // Positions are compared for every vertex, the formerly bound ones too: none may have been
        // moved into joint space.
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(model.m_pVertices[i].m_Position[k], orphan.vertices[i].position[k]);
    }
    EXPECT_STREQ(model.m_pMaterials[1].m_pTextureFilename, "data\\textures\\blue.tga");
    // Group boxes are measured from the kept mesh.
    for (int g = 0; g < model.m_NumGroups; ++g) {
        const ModelGroup& group = model.m_pGroups[g];
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(group.m_Centre[axis], (group.m_Box[axis * 2] + group.m_Box[axis * 2 + 1]) * 0.5f);
        for (int t = 0; t < group.m_NumTriangles; ++t)
            for (int c = 0; c < 3; ++c) {
                const float* p =
                    model.m_pVertices[model.m_pTriangles[group.m_pTriangleIndices[t]].m_VertexIndices[c]].m_Position;
                for (int axis = 0; axis < 3; ++axis) {
                    // Every corner of every triangle must lie inside its group's box. Strict
                    // equality is not asked for, because the box also takes in the origin.
                    EXPECT_LE(group.m_Box[axis * 2], p[axis]);
                    EXPECT_GE(group.m_Box[axis * 2 + 1], p[axis]);
                }
            }
    }
    clock.Advance(100);
    // Without joints there is nothing to pose, and the call must cope with that.
    model.AdvanceAnimation();
    EXPECT_EQ(model.FindJointIndex("root"), -1);

    // A reused model starts clean.
    ASSERT_EQ(model.LoadMS3D(WriteModel("good.ms3d", RichModel(3)).c_str()), 1);
    // The same object, after a failed load, takes a complete model again.
    EXPECT_EQ(model.m_NumJoints, 3);
}

TEST_F(ModelReaderTest, ZeroFrameRateGivesNoAnimationLength) {
    content::Ms3dModel m = RichModel(4);
    m.framesPerSecond = 0;
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("still.ms3d", m).c_str()), 1);
    // Dividing 30 frames by a rate of 0 gives no usable length, so the total time is set to 0
    // instead.
    EXPECT_EQ(model.m_TotalTime, 0.0);
    clock.Advance(100);
    model.AdvanceAnimation();  // past the end of a looping model: back to 0
    // The turret stands one unit above the root, and its pose at time 0 is still computed.
    EXPECT_FLOAT_EQ(model.m_pJoints[1].m_Final.m[3][1], 1.0f);
}

TEST_F(ModelReaderTest, FreeEmptiesAndIsSafeTwice) {
    CModel model;
    ASSERT_EQ(model.LoadMS3D(WriteModel("rich.ms3d", RichModel(4)).c_str()), 1);
    model.Free();
    EXPECT_TRUE(IsEmpty(model));
    EXPECT_EQ(model.m_pTimer, nullptr);
    // After the first call no arrays and no timer are left, so the second has nothing to release.
    model.Free();
    // The timer is gone at this point, so both animation calls have to do without it.
    model.AdvanceAnimation();
    model.RestartAnimation();
    EXPECT_EQ(model.FindJoint("root"), 0);
    EXPECT_EQ(model.FindJointIndex("root"), -1);
}

}  // namespace
