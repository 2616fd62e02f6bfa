/*
 * Checks how AddToRenderGroup copies one group of a loaded model into a render group's vertex
 * buffer. Model writes a small MilkShape file and loads it, Group makes a render group with a
 * given limit, Add calls the function with plain defaults, and Vertices reads back what was
 * written. Refused calls are judged by the unchanged vertex count and, where one is expected, by
 * the console line. The render groups live in the global g_engine, which the tests also alter
 * directly to set up special cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/geometry.h"
#include "contentgen/ms3d_writer.h"
#include "models/model.h"
#include "models/model_render_group.h"
#include "render/render_fixture.h"
#include "render_group_contents.h"

namespace {

// Describes one group for Model to build. All its triangles share the same three vertices, and the
// triangle count may be 0.
struct GroupShape {
    const char* name;
    int triangles;
    float z;  // every corner of the group lies at this z
};

// A recording device with render groups, and models written by the content
// generator's MilkShape writer.
class AddToRenderGroupTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        MatrixIdentity(&identity);
    }
    // The fixture owns every model that Model returns, so a test must not delete one.
    void TearDown() override {
        for (CModel* m : models) delete m;
        RenderFixture::TearDown();
    }

    // One model with the given groups; each triangle has corners (0,0,z), (1,0,z),
    // (1,1,z) with texture points (0.25, 0.5), (0.75, 0.5), (0.75, 1) and normal (0, 0, 1).
    CModel* Model(const std::vector<GroupShape>& groups) {
        content::Ms3dModel m;
        for (const GroupShape& shape : groups) {
            content::Ms3dGroup group;
            group.name = shape.name;
            // Vertex indices count through the whole model, so each group remembers where its own
            // three begin.
            const uint16_t first = uint16_t(m.vertices.size());
            const float corners[3][3] = {{0, 0, shape.z}, {1, 0, shape.z}, {1, 1, shape.z}};
            for (const auto& corner : corners) {
                content::Ms3dVertex v;
                for (int k = 0; k < 3; ++k) v.position[k] = corner[k];
                m.vertices.push_back(v);
            }
            for (int t = 0; t < shape.triangles; ++t) {
                content::Ms3dTriangle tri;
                const float s[3] = {0.25f, 0.75f, 0.75f}, tt[3] = {0.5f, 0.5f, 1.0f};
                for (int c = 0; c < 3; ++c) {
                    tri.vertexIndices[c] = uint16_t(first + c);
                    tri.normals[c][0] = 0;
                    tri.normals[c][1] = 0;
                    tri.normals[c][2] = 1;
                    tri.s[c] = s[c];
                    tri.t[c] = tt[c];
                }
                // The group is pushed only after its triangles, so the current size is the index
                // it will get. The triangle index on the next line works the same way.
                tri.groupIndex = uint8_t(m.groups.size());
                group.triangleIndices.push_back(uint16_t(m.triangles.size()));
                m.triangles.push_back(tri);
            }
            m.groups.push_back(group);
        }
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(content::BuildMs3d(m, bytes));
        // The number of models so far keeps the file names apart within a test.
        const std::string path = dir + "/model" + std::to_string(models.size()) + ".ms3d";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        CModel* model = new CModel();
        EXPECT_EQ(model->LoadMS3D(path.c_str()), 1);
        models.push_back(model);
        return model;
    }

    // The limit counts vertices, not triangles: 300 has room for 100 triangles at most.
    int Group(int limit) { return CreateRenderGroup("reference.bmp", &g_engineCore, limit, 1, 0); }

    static std::vector<RenderGroupVertex> Vertices(int index) { return RenderGroupContents(index); }

    // The defaults place the group at the origin, unscaled, unturned and in opaque white, so a
    // test names only what it changes.
    void Add(int group, const CModel* model, int modelGroup, float tz = 0, float r = 1, float g = 1, float b = 1,
             float a = 1) {
        AddToRenderGroup(group, model, 0, 0, tz, 1, 1, 1, modelGroup, &identity, r, g, b, a);
    }

    Matrix4x4 identity;
    std::vector<CModel*> models;
};

TEST_F(AddToRenderGroupTest, PlacesOneGroupMirroredWithItsTexturePointsAndColour) {
    CModel* model = Model({{"first", 2, 5.0f}, {"second", 1, 2.0f}});
    int group = Group(300);
    Add(group, model, 1, 10.0f, 1.5f, 0.5f, 0.0f, -1.0f);
    ASSERT_EQ(g_engine.m_renderGroups[group].vertexCount, 3) << "only the group asked for";
    // Both groups count here: (2 + 1) triangles x 3 = 9, though only 3 vertices are written.
    EXPECT_EQ(g_engine.m_renderGroups[group].requestedVertices, 9) << "the whole model is requested";
    std::vector<RenderGroupVertex> v = Vertices(group);
    EXPECT_FLOAT_EQ(v[0].z, 8.0f) << "z = 2 mirrored, then moved by 10";
    EXPECT_FLOAT_EQ(v[1].x, 1.0f);
    EXPECT_FLOAT_EQ(v[2].y, 1.0f);
    EXPECT_FLOAT_EQ(v[0].nz, 1.0f) << "normals keep their z here";
    // The colour is packed as alpha, red, green, blue. Values are clamped first: red 1.5 gives FF,
    // green 0.5 gives 80, blue 0 gives 00 and alpha -1 gives 00.
    EXPECT_EQ(v[0].colour, 0x00FF8000u);
    for (const RenderGroupVertex& vertex : v) {
        // The model has one texture point for each corner, and it is repeated in all three sets.
        EXPECT_EQ(vertex.u0, vertex.u1);
        EXPECT_EQ(vertex.u0, vertex.u2);
        EXPECT_EQ(vertex.v0, vertex.v1);
        EXPECT_EQ(vertex.v0, vertex.v2);
    }
    EXPECT_FLOAT_EQ(v[1].u0, 0.75f);
    EXPECT_FLOAT_EQ(v[2].v0, 1.0f);

    // A second call appends behind the first, rotated by the matrix's rotation block.
    Matrix4x4 turn;
    MatrixIdentity(&turn);
    turn.m[0][0] = 0;
    turn.m[0][1] = 1;  // x goes to y
    turn.m[1][0] = -1;
    turn.m[1][1] = 0;
    // If the translation were applied, x of the second corner would not come out as 0 below.
    turn.m[3][0] = 100;  // the translation row is not used
    AddToRenderGroup(group, model, 0, 0, 0, 2, 2, 2, 1, &turn, 1, 1, 1, 1);
    ASSERT_EQ(g_engine.m_renderGroups[group].vertexCount, 6);
    v = Vertices(group);
    EXPECT_FLOAT_EQ(v[4].x, 0.0f);
    EXPECT_FLOAT_EQ(v[4].y, 2.0f) << "(1, 0) turned to (0, 1), scaled by 2";
    // The corner's z of 2 is doubled and mirrored, with no offset this time.
    EXPECT_FLOAT_EQ(v[4].z, -4.0f);
}

TEST_F(AddToRenderGroupTest, GroupsNamedWithUnderscoreAreNeverAdded) {
    CModel* model = Model({{"_hidden", 1, 0}, {"*marked", 1, 0}, {"shown", 1, 0}});
    int group = Group(300);
    // The hidden group is asked for by its index and is still left out.
    Add(group, model, 0);
    EXPECT_EQ(g_engine.m_renderGroups[group].vertexCount, 0);
    Add(group, model, 1);
    EXPECT_EQ(g_engine.m_renderGroups[group].vertexCount, 3) << "only a leading '_' hides a group";
    Add(group, model, 2);
    EXPECT_EQ(g_engine.m_renderGroups[group].vertexCount, 6);
}

TEST_F(AddToRenderGroupTest, RoomCountsThreeVerticesPerTriangleAndKeepsTenFree) {
    struct Case {
        int triangles;
        int expectedCount;
        bool refused;
    } cases[] = {{10, 60, true}, {9, 87, false}, {0, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        ReleaseTerrainChunkTextures(&g_engineCore);
        CModel* model = Model({{"box", c.triangles, 0}});
        int group = Group(100);
        // Setting the count by hand stands for earlier additions without having to make them.
        g_engine.m_renderGroups[group].vertexCount = 60;
        std::string log = Logged([&] { Add(group, model, 0); });
        EXPECT_EQ(g_engine.m_renderGroups[group].vertexCount, c.expectedCount);
        EXPECT_EQ(log.find("Not enough space in the VB!") != std::string::npos, c.refused) << log;
    }
}

TEST_F(AddToRenderGroupTest, RefusalsAreOneConsoleLineAndChangeNoVertices) {
    CModel* model = Model({{"tri", 1, 0}});
    CModel empty;  // a model whose file could not be loaded
    int withBuffer = Group(300);
    int without = Group(0);  // no vertex buffer is made for a limit of 0
    // The limit is raised afterwards so that lack of room cannot be the reason for the refusal;
    // only the missing buffer is left.
    g_engine.m_renderGroups[without].vertexLimit = 300;
    struct Case {
        const char* what;
        int group;
        const CModel* model;
        const char* line;
    } cases[] = {
        {"index 256", 256, model, "ERROR - Render group out of bounds..."},
        {"index -1", -1, model, "ERROR - Render group out of bounds..."},
        {"no buffer", without, model, "NULL VB in AddToRenderGroup()!"},
        {"empty model", withBuffer, &empty, nullptr},
        {"missing group", withBuffer, model, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The model has a single group, so 7 lies past its end; the other cases ask for group 0.
        const int modelGroup = std::string(c.what) == "missing group" ? 7 : 0;
        std::string log = Logged([&] { Add(c.group, c.model, modelGroup); });
        // The last two cases expect no particular text, so only their vertex counts are checked.
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        EXPECT_EQ(g_engine.m_renderGroups[withBuffer].vertexCount, 0);
        EXPECT_EQ(g_engine.m_renderGroups[without].vertexCount, 0);
    }
}

TEST_F(AddToRenderGroupTest, WithoutADeviceNothingIsWritten) {
    CModel* model = Model({{"tri", 1, 0}});
    int group = Group(300);
    // The render group already exists with its buffer, so only the missing device can stop the
    // write. The pointer is put back before the base class tears down.
    g_direct3d.m_device = nullptr;
    Add(group, model, 0);
    g_direct3d.m_device = device;
    EXPECT_EQ(g_engine.m_renderGroups[group].vertexCount, 0);
}

}  // namespace
