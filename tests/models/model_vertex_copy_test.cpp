/*
 * Checks how a loaded model's triangles are flattened into a caller-owned RenderGroupVertex array,
 * and how float colours are packed for it. The fixture builds a small model in memory, writes it
 * out and loads it into the shared model, which the tests then copy with different offsets,
 * scales, group choices and skin flags. The count passed by pointer is both input and output: new
 * vertices go after those already counted, so a test sets it before each fresh copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "models/model.h"
#include "models/model_matrix.h"
#include "models/model_vertex_copy.h"

namespace {

class VertexCopyTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        MatrixIdentity(&identity);
    }
    // Three groups: "front" (1 triangle at z = 2), "_hidden" (1), "back" (2 triangles, bound to a joint).
    void LoadThreeGroups() {
        content::Ms3dModel m;
        const float front[4][3] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
        content::AddQuad(m, "front", -1, front);
        // Dropping one of the quad's two triangles makes this group 3 vertices and the back group
        // 6, so a wrong count shows which group was copied.
        m.groups[0].triangleIndices.pop_back();
        const float hidden[4][3] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
        content::AddQuad(m, "_hidden", -1, hidden);
        m.groups[1].triangleIndices.pop_back();
        const float back[4][3] = {{0, 0, -2}, {1, 0, -2}, {1, 1, -2}, {0, 1, -2}};
        // The joint sits at y = 10 and becomes index 0, the bone passed to AddQuad for the back
        // group.
        m.joints.push_back(MakeJoint("lift", "", 0, 10, 0));
        content::AddQuad(m, "back", -1, back, 0);
        ASSERT_EQ(model.LoadMS3D(WriteModel("three.ms3d", m).c_str()), 1);
        model.RestartAnimation();
    }
    CModel model;
    Matrix4x4 identity;
};

TEST(ModelColourTest, ComponentsClampAndRound) {
    // The result is ordered alpha, red, green, blue. 1.5 clamps to FF, 0.5 * 255 = 127.5 rounds up
    // to 80 hex, and -1 clamps to 00.
    EXPECT_EQ(PackModelColour(1.5f, 0.5f, 0.0f, -1.0f), 0x00FF8000u);
    EXPECT_EQ(PackModelColour(1, 1, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PackModelColour(std::nanf(""), 0, 0, 1), 0xFF000000u);
}

TEST_F(VertexCopyTest, PlacesMirrorsAndSkipsHiddenGroups) {
    LoadThreeGroups();
    std::vector<RenderGroupVertex> out(100);
    int count = 0;
    CopyModelToVertexArray(&model, out.data(), &count, 100, 0, 0, 10, 1, 1, 1, -1, 0, &identity, 1, 1, 1, 1);
    ASSERT_EQ(count, 9) << "front and back, not _hidden";
    EXPECT_FLOAT_EQ(out[0].z, 8.0f) << "z = 2 mirrored, then moved by 10";
    EXPECT_FLOAT_EQ(out[0].nz, -1.0f) << "normals are mirrored too";
    EXPECT_FLOAT_EQ(out[0].u1, -1.0f) << "unbound vertex";
    EXPECT_FLOAT_EQ(out[3].u1, 0.0f) << "bone index of the back group";
    EXPECT_EQ(out[0].colour, 0xFFFFFFFFu);
    // Index 3 is the first back vertex, after the front's three: z = -2 mirrors to 2, plus 10 is
    // 12.
    EXPECT_FLOAT_EQ(out[3].z, 12.0f);
    EXPECT_FLOAT_EQ(out[3].y, -10.0f) << "stored in joint space, not posed without the skin flag";

    count = 0;
    // Group 2 alone, with the skin flag set: y is (-10 + 10) * 2 = 0 and z is 2 * 2 = 4.
    CopyModelToVertexArray(&model, out.data(), &count, 100, 0, 0, 0, 2, 2, 2, 2, 1, &identity, 1, 0, 0, 1);
    ASSERT_EQ(count, 6);
    EXPECT_FLOAT_EQ(out[0].y, 0.0f) << "posed by the joint, then scaled";
    EXPECT_FLOAT_EQ(out[0].z, 4.0f);
    EXPECT_EQ(out[0].colour, 0xFFFF0000u);

    count = 0;
    CopyModelToVertexArray(&model, out.data(), &count, 100, 0, 0, 0, 1, 1, 1, 1, 0, &identity, 1, 1, 1, 1);
    EXPECT_EQ(count, 0) << "a hidden group is not copied even when asked for";
}

TEST_F(VertexCopyTest, CapacityCountsThreeVerticesPerTriangle) {
    LoadThreeGroups();
    const struct {
        int start, capacity, expected;
    } cases[] = {
        {0, 9, 9},  // both groups fit exactly
        {0, 8, 3},  // the back group's six vertices do not fit after the front's three
        {0, 2, 0},  // not even the front triangle
        {91, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::vector<RenderGroupVertex> out(
            static_cast<size_t>(c.capacity));  // exactly the capacity: ASan sees any overrun
        int count = c.start;
        testing::internal::CaptureStdout();
        CopyModelToVertexArray(&model, out.data(), &count, c.capacity, 0, 0, 0, 1, 1, 1, -1, 1, &identity, 1, 1, 1, 1);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, c.expected);
        // The message must appear exactly when fewer than the model's nine vertices were added.
        EXPECT_EQ(log.find("Hit vertex array size limit") != std::string::npos, c.expected != c.start + 9) << log;
    }
}

TEST_F(VertexCopyTest, EmptyModelAndMissingArrayWriteNothing) {
    CModel empty;
    int count = 0;
    RenderGroupVertex one{};
    CopyModelToVertexArray(&empty, &one, &count, 1, 0, 0, 0, 1, 1, 1, -1, 1, &identity, 1, 1, 1, 1);
    CopyModelToVertexArray(&model, nullptr, &count, 1, 0, 0, 0, 1, 1, 1, -1, 1, &identity, 1, 1, 1, 1);
    EXPECT_EQ(count, 0);
}

}  // namespace
