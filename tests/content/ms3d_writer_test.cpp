/*
 * Builds small MS3D models in memory, writes them with BuildMs3d and reads fields back at byte
 * offsets worked out separately from the writer. TwoGroupModel supplies the model and Expected
 * turns its element counts into section offsets, so a field written too wide or too narrow shifts
 * what follows and shows up as a wrong value or size. The first test covers the sections up to the
 * joints, and the second starts at Expected's end and walks through the version 4 tail. The last
 * two cover counts that do not fit their 16-bit fields and names longer than theirs.
 */
#include <gtest/gtest.h>

#include <string>

#include "content_fixture.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"

namespace {

using namespace content;

// Gives 28 vertices (four for each of the box's six faces, four for the quad) and 14 triangles (12
// + 2). One group has a material and the other has none (-1).
Ms3dModel TwoGroupModel(int version) {
    Ms3dModel m;
    m.version = version;
    int mat = AddMaterial(m, "paint", "paint.tga");
    const float mn[3] = {0, 0, 0}, mx[3] = {1, 1, 1};
    AddBox(m, "*box", mat, mn, mx, 0);
    const float quad[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    AddQuad(m, "_quad", -1, quad);
    Ms3dJoint root;
    root.name = "root";
    // The two key counts differ so that writing them in the wrong order is noticed.
    root.rotationKeys.resize(2);
    root.positionKeys.resize(3);
    m.joints.push_back(root);
    Ms3dJoint child;
    child.name = "child";
    child.parentName = "root";
    m.joints.push_back(child);
    return m;
}

// Offsets of each section in a file built from TwoGroupModel.
struct Layout {
    size_t vertices, triangles, groups, materials, animation, joints, end;
};

// Adds up section sizes in file order. The +2 steps are the 16-bit counts that open the sections;
// the animation block has no count and is 12 bytes long.
Layout Expected(const Ms3dModel& m) {
    Layout l;
    l.vertices = kMs3dHeaderSize;
    l.triangles = l.vertices + 2 + m.vertices.size() * kMs3dVertexSize;
    l.groups = l.triangles + 2 + m.triangles.size() * kMs3dTriangleSize;
    l.materials = l.groups + 2;
    // A group takes 36 bytes besides its indices: flags 1, name 32, triangle count 2, material 1.
    // The box adds 24 bytes of indices and the quad 4, so the two take 60 + 40 = 100.
    for (const Ms3dGroup& g : m.groups) l.materials += 36 + 2 * g.triangleIndices.size();
    l.animation = l.materials + 2 + m.materials.size() * kMs3dMaterialSize;
    l.joints = l.animation + 12;
    l.end = l.joints + 2;
    for (const Ms3dJoint& j : m.joints)
        l.end += kMs3dJointFixedSize + kMs3dKeyframeSize * (j.rotationKeys.size() + j.positionKeys.size());
    return l;
}

TEST(Ms3dWriterTest, SectionsSitWhereTheFormatTablePutsThem) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        Ms3dModel m = TwoGroupModel(version);
        // With the tail off, both versions must end right after the joints, which lets the exact
        // size be checked.
        m.writeTail = false;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildMs3d(m, bytes));
        const Layout l = Expected(m);
        ASSERT_EQ(bytes.size(), l.end);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "MS3D000000");
        EXPECT_EQ(Peek<int32_t>(bytes, 10), version);
        EXPECT_EQ(Peek<uint16_t>(bytes, l.vertices), 28);
        // Past the 2-byte count, a vertex has one flag byte and three floats before its bone: 1 +
        // 12 = 13.
        EXPECT_EQ(Peek<int8_t>(bytes, l.vertices + 2 + 13), 0) << "first vertex's bone";
        EXPECT_EQ(Peek<uint16_t>(bytes, l.triangles), 14);
        // Skips two triangle records and the third one's 2-byte flags. Vertex 4 is where the box's
        // second face begins.
        EXPECT_EQ(Peek<uint16_t>(bytes, l.triangles + 2 + 2 * kMs3dTriangleSize + 2), 4)
            << "third triangle's first corner";
        EXPECT_EQ(Peek<uint16_t>(bytes, l.groups), 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[l.groups + 3])), "*box");
        EXPECT_EQ(Peek<uint16_t>(bytes, l.groups + 2 + 33), 12);
        // The 12 indices take 24 bytes after the 35 bytes of flags, name and count, and the
        // material byte closes the group.
        EXPECT_EQ(Peek<int8_t>(bytes, l.groups + 2 + 35 + 24), 0) << "first group's material";
        EXPECT_EQ(Peek<int8_t>(bytes, l.materials - 1), -1) << "second group has no material";
        EXPECT_EQ(Peek<uint16_t>(bytes, l.materials), 1);
        // A material's texture name comes after its name (32), four colours of four floats (64),
        // shininess and transparency (8) and the mode byte: 105.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[l.materials + 2 + 105])), "paint.tga");
        EXPECT_FLOAT_EQ(Peek<float>(bytes, l.animation), 24.0f);
        EXPECT_EQ(Peek<int32_t>(bytes, l.animation + 8), 30);
        EXPECT_EQ(Peek<uint16_t>(bytes, l.joints), 2);
        // 89 = flags 1, name 32, parent name 32, rotation 12 and position 12.
        EXPECT_EQ(Peek<uint16_t>(bytes, l.joints + 2 + 89), 2) << "rotation key count";
        EXPECT_EQ(Peek<uint16_t>(bytes, l.joints + 2 + 91), 3) << "translation key count";
        // The root's 2 + 3 keyframes lie between its fixed part and the child.
        const size_t child = l.joints + 2 + kMs3dJointFixedSize + 5 * kMs3dKeyframeSize;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[child + 33])), "root") << "child's parent name";
    }
}

TEST(Ms3dWriterTest, VersionFourTailFollowsTheJoints) {
    Ms3dModel m = TwoGroupModel(4);
    m.groups[1].comment = "abc";
    m.comment = "hello";
    m.vertices[0].weights[0] = 60;
    m.vertices[0].extra = 77;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildMs3d(m, bytes));
    size_t at = Expected(m).end;
    EXPECT_EQ(Peek<int32_t>(bytes, at), 1) << "comment sub-version";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 4), 1) << "one group comment";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 8), 1) << "for group 1";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 12), 3);
    // Four 32-bit numbers, then the three letters of "abc" with no terminator.
    at += 16 + 3;
    EXPECT_EQ(Peek<int32_t>(bytes, at), 0) << "no material comments";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 4), 0) << "no joint comments";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 8), 1) << "one model comment";
    EXPECT_EQ(Peek<int32_t>(bytes, at + 12), 5);
    at += 16 + 5;
    EXPECT_EQ(Peek<int32_t>(bytes, at), 2) << "vertex extra sub-version";
    // After the sub-version come three bone bytes, three weight bytes and the 4-byte extra value,
    // 10 bytes per vertex.
    EXPECT_EQ(Peek<uint8_t>(bytes, at + 4 + 3), 60) << "first weight of vertex 0";
    EXPECT_EQ(Peek<uint32_t>(bytes, at + 4 + 6), 77u);
    at += 4 + m.vertices.size() * 10;
    EXPECT_EQ(Peek<int32_t>(bytes, at), 1) << "joint extra sub-version";
    at += 4 + m.joints.size() * 12;
    EXPECT_EQ(Peek<int32_t>(bytes, at), 1) << "model extra sub-version";
    EXPECT_FLOAT_EQ(Peek<float>(bytes, at + 12), 0.5f) << "alpha reference";
    EXPECT_EQ(bytes.size(), at + 16);

    Ms3dModel older = m;
    older.vertexExtraVersion = 1;
    ASSERT_TRUE(BuildMs3d(older, bytes));
    // Sub-version 1 has no extra value, so the file is 4 bytes shorter per vertex, 112 for the 28
    // here.
    EXPECT_EQ(bytes.size(), at + 16 - 4 * m.vertices.size());
}

TEST(Ms3dWriterTest, CountsBeyondSixteenBitsAreRefused) {
    Ms3dModel m;
    // Cut to 16 bits, 70000 would be written as 4464, and the 65536 keys below as 0.
    m.vertices.resize(70000);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(BuildMs3d(m, bytes, &error));
    EXPECT_NE(error.find("vertices"), std::string::npos);
    Ms3dModel keys;
    keys.joints.resize(1);
    keys.joints[0].positionKeys.resize(65536);
    EXPECT_FALSE(BuildMs3d(keys, bytes, &error));
}

TEST(Ms3dWriterTest, LongNamesAreCutToTheirFields) {
    Ms3dModel m;
    Ms3dGroup g;
    g.name = std::string(40, 'n');
    m.groups.push_back(g);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildMs3d(m, bytes));
    // The empty vertex and triangle sections are just their two 2-byte counts.
    const size_t groups = kMs3dHeaderSize + 4;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[groups + 3]), 32), std::string(32, 'n'));
    EXPECT_EQ(Peek<uint16_t>(bytes, groups + 35), 0) << "the triangle count follows the 32-byte name";
}

}  // namespace
