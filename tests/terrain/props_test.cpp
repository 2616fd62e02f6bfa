// The prop table: the reference list, the bake of a row into its buffer, the
// clearing of every row and the wrapping counter.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "city/props.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "models/model_vertex_copy.h"
#include "terrain/terrain_device_fixture.h"

namespace {

// The prop table is global, so each test hands it on cleared.
class Props : public TerrainDeviceFixture {
protected:
    void TearDown() override {
        // The rows go first because their vertex buffers and textures were made on the device that
        // the base fixture takes down.
        DeleteReferenceProps();
        TerrainDeviceFixture::TearDown();
    }

    // A box model under data/models/objects between two corners.
    std::string WriteBoxModel(const std::string& name, const float lo[3], const float hi[3]) {
        content::Ms3dModel model;
        int material = content::AddMaterial(model, "prop", "prop.tga");
        content::AddBox(model, "box", material, lo, hi);
        std::filesystem::create_directories(dir + "/data/models/objects");
        // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which
        // does not compile in a function that returns a string.
        EXPECT_TRUE(content::SaveMs3d(dir + "/data/models/objects/" + name + ".ms3d", model));
        return "data\\models\\objects\\" + name + ".ms3d";
    }
};

// Spot checks at chosen rows are enough to catch an entry inserted, dropped or moved in the list,
// since each would shift the rows after it.
TEST_F(Props, ReferenceListFillsRowsInOrder) {
    LoadReferenceProps();
    ASSERT_EQ(g_props.count, REFERENCE_PROP_COUNT);
    struct Case {
        int row;
        const char* name;
        const char* path;
        int propClass, group;
        float value;
    };
    const Case cases[] = {
        {0, "Small Bag", "data\\models\\objects\\bagcrs1.ms3d", 1, 0, 1.0f},
        {25, "Dumpster", "data\\models\\objects\\dumpster.ms3d", 4, 10, 40.0f},
        {32, "Newspaper", "data\\models\\objects\\paper1.ms3d", 0, 10, 1.0f},
        {38, "Newspaper", "data\\models\\objects\\paper7.ms3d", 0, 10, 1.0f},
        {45, "Rifle Brass", "data\\models\\objects\\riflebrass.ms3d", 1, 15, 0.8f},
    };
    for (const Case& c : cases) {
        const PropRecord& row = g_props.rows[c.row];
        EXPECT_STREQ(row.name, c.name) << c.row;
        EXPECT_STREQ(row.modelPath, c.path) << c.row;
        EXPECT_EQ(row.propClass, c.propClass) << c.row;
        EXPECT_EQ(row.group, c.group) << c.row;
        EXPECT_FLOAT_EQ(row.value, c.value) << c.row;
        EXPECT_NE(row.model, nullptr);
    }
    // The litter the world picks from is class 0 among the first 43 rows.
    int litter = 0;
    // Each comparison adds 0 or 1. The seven are the newspapers, paper1 at row 32 to paper7 at row
    // 38.
    for (int k = 0; k < 43; ++k) litter += g_props.rows[k].propClass == PROP_CLASS_LITTER;
    EXPECT_EQ(litter, 7);
}

TEST_F(Props, BakeMeasuresFromTheOriginAndCentresTheHeight) {
    // Wholly above the ground once stood upright: the box still starts at 0.
    const float lo[3] = {-1.0f, -1.0f, 2.0f}, hi[3] = {1.0f, 1.0f, 5.0f};
    std::string path = WriteBoxModel("crate", lo, hi);
    ASSERT_TRUE(AddProp("Crate", path.c_str(), 1, 8, 2.2f));
    ASSERT_GT(g_props.rows[0].model->m_NumTriangles, 0);
    AllocPropsBuffers();
    const PropRecord& row = g_props.rows[0];
    ASSERT_NE(row.vertexBuffer, nullptr);
    EXPECT_EQ(row.bakedTriangles, row.model->m_NumTriangles);
    // The buffer holds three separate vertices per triangle, with none shared between triangles.
    EXPECT_EQ(row.vertexBuffer->GetLength(), uint32_t(row.model->m_NumTriangles) * 3 * sizeof(RenderGroupVertex));
    float sizes[3] = {row.boxSize[0], row.boxSize[1], row.boxSize[2]};
    EXPECT_NEAR(sizes[1], 5.0f * 1.4f, 1e-3f);
    // Sorting leaves the two ground sizes, 2 * 1.4 = 2.8 each, in front of the height of 7.
    std::sort(sizes, sizes + 3);
    EXPECT_NEAR(sizes[0], 2.8f, 1e-3f);
    EXPECT_NEAR(sizes[1], 2.8f, 1e-3f);
    void* data = nullptr;
    ASSERT_EQ(row.vertexBuffer->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    const RenderGroupVertex* vertices = static_cast<const RenderGroupVertex*>(data);
    float low = 1e9f, high = -1e9f;
    for (int k = 0; k < row.bakedTriangles * 3; ++k) {
        low = std::min(low, vertices[k].y);
        high = std::max(high, vertices[k].y);
    }
    // The mapped pointer is valid only until this call, so the extremes are gathered before it and
    // compared after.
    row.vertexBuffer->Unlock();
    EXPECT_NEAR(high, row.boxSize[1] / 2.0f, 1e-3f);
    EXPECT_NEAR(low, 2.0f * 1.4f - row.boxSize[1] / 2.0f, 1e-3f);

    // Releasing frees the vertex buffer and empties the texture, but the row keeps its texture
    // holder, so the holder is still there to be asked for its contents.
    ReleasePropBuffers();
    EXPECT_EQ(g_props.rows[0].vertexBuffer, nullptr);
    ASSERT_NE(g_props.rows[0].texture, nullptr);  // the model names a texture
    EXPECT_EQ(g_props.rows[0].texture->Get(), nullptr);
}

// A model file that cannot be found still takes a row and AddProp reports success; the row is
// passed over later, when the buffers are made.
TEST_F(Props, RowsWithoutGeometryAndAFullTableAreRefusedCleanly) {
    ASSERT_TRUE(AddProp("Missing", "data\\models\\objects\\none.ms3d", 1, 0, 1.0f));
    AllocPropsBuffers();
    EXPECT_EQ(g_props.rows[0].vertexBuffer, nullptr);
    EXPECT_EQ(Rec()->CountCalls("CreateVertexBuffer"), 0);
    // Only the count is raised, which is enough to make the table look full. The refused call must
    // leave it at the limit, as a higher count would point past the last row.
    g_props.count = PROP_ROW_COUNT;
    EXPECT_FALSE(AddProp("One too many", "data\\models\\objects\\none.ms3d", 1, 0, 1.0f));
    EXPECT_EQ(g_props.count, PROP_ROW_COUNT);
}

// Cleared names hold the text "NULL", not a null pointer, so they can still be compared and
// printed as strings.
TEST_F(Props, DeleteClearsAllRowsEvenWhenEmpty) {
    DeleteReferenceProps();
    for (const PropRecord& row : g_props.rows) {
        EXPECT_STREQ(row.name, "NULL");
        EXPECT_STREQ(row.modelPath, "NULL");
        EXPECT_EQ(row.propClass, PROP_CLEARED);
        EXPECT_EQ(row.group, PROP_CLEARED);
        EXPECT_EQ(row.model, nullptr);
        EXPECT_EQ(row.vertexBuffer, nullptr);
    }
}

// The counter steps up to 70 and then returns to counterStart, here 12. A value already past the
// end, such as 75, lands there too. A reset goes to 0, not to the start value.
TEST_F(Props, CounterWrapsPastSeventyToTheCitysStart) {
    g_props.counterStart = 12;
    struct Case {
        int32_t from, to;
    };
    const Case cases[] = {{0, 1}, {69, 70}, {70, 12}, {75, 12}};
    for (const Case& c : cases) {
        g_props.counter = c.from;
        EXPECT_EQ(AdvancePropCounter(), c.to) << c.from;
    }
    ResetPropCounter();
    EXPECT_EQ(g_props.counter, 0);
}

}  // namespace
