// The instanced grass and environment objects: which cells and objects are
// drawn, the 64-copy buffers, and the vegetation billboards on the recording
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "city/terrain_build.h"
#include "city/terrain_vertex.h"
#include "models/model.h"
#include "platform/gfx/math.h"
#include "render/gpu_particles.h"
#include "render/grass_instancing.h"
#include "render/grass_render.h"
#include "render/render_fixture.h"
#include "render/shadow_maps.h"
#include "render/vegetation_passes.h"
#include "world/vegetation_table.h"

namespace {

// A camera that takes everything as in front, 10 above flat ground at cell (256, 256).
InstanceView OpenView() {
    InstanceView v{};
    // Cell 256 is world coordinate 0, since a cell's position is (cell - 256) * 8. The camera cell
    // therefore agrees with an eye whose x and z are left at zero.
    v.camCell[0] = v.camCell[1] = 256;
    v.eye[1] = 10.0f;
    // With a zero normal only the constant counts, so the plane test comes out the same for each
    // point. Tests that need the plane to reject something set it themselves.
    v.viewPlane[3] = -1.0f;
    return v;
}

// Checks the rules of CollectGrassCells one after another on a single map: the height limit, the
// cap, the scan order, the view plane and the grid's border.
TEST(GrassChoice, CameraHeightAndTheSixtyFourCellLimit) {
    static uint8_t map[GRASS_MAP_SIZE * GRASS_MAP_SIZE];
    std::memset(map, 0, sizeof(map));
    // Ten columns of seven cells make 70, six more than the 64 copies a buffer holds, so the count
    // below shows the cap at work.
    for (int x = 246; x < 256; ++x)
        for (int z = 250; z < 257; ++z) map[x * GRASS_MAP_SIZE + z] = 1;  // 70 cells
    float cells[INSTANCE_COPIES][4];
    InstanceView view = OpenView();
    struct Case {
        float eyeY;
        int32_t count;
    };
    // The height limit is exclusive and the same above and below: at 99.9 the grass is still
    // collected, at exactly 100 or -100 it is gone.
    const Case cases[] = {{10.0f, 64}, {99.9f, 64}, {100.0f, 0}, {-100.0f, 0}, {-99.9f, 64}};
    for (const Case& c : cases) {
        view.eye[1] = c.eyeY;
        EXPECT_EQ(CollectGrassCells(map, view, cells), c.count) << c.eyeY;
    }
    // The first 64 in scan order: x outer from 246, z inner from 250.
    view.eye[1] = 10.0f;
    // Collected again because the last height in the table is not the one wanted here; the
    // positions below belong to this call.
    ASSERT_EQ(CollectGrassCells(map, view, cells), 64);
    // Cell (246, 250) lies at (246 - 256) * 8 = -80 in x and (250 - 256) * 8 = -48 in z.
    EXPECT_FLOAT_EQ(cells[0][0], -80.0f);
    EXPECT_FLOAT_EQ(cells[0][2], -48.0f);
    // Each column gives seven cells, so entry 63 comes after nine full columns and is the first
    // cell of column 246 + 9 = 255, at x = -8.
    EXPECT_FLOAT_EQ(cells[63][0], (255 - 256) * 8.0f);
    EXPECT_FLOAT_EQ(cells[63][3], 1.0f);

    // A plane that keeps only x > 0 (points are tested negated) leaves none of these.
    view.viewPlane[0] = 1.0f;
    // The plane now passes through the origin. The marked cells lie between x = -80 and x = -8,
    // all on the rejected side.
    view.viewPlane[3] = 0.0f;
    EXPECT_EQ(CollectGrassCells(map, view, cells), 0);
    // Cells near the grid's edge are skipped, not read past it.
    view = OpenView();
    // The camera stands in a corner of the grid, so the area around it reaches below 0 in x and
    // above 511 in z. The one cell marked here is the camera's own, and the older 70 are too far
    // away to count.
    view.camCell[0] = 0;
    view.camCell[1] = 511;
    map[0 * GRASS_MAP_SIZE + 511] = 1;
    EXPECT_EQ(CollectGrassCells(map, view, cells), 1);
}

// CollectNearObjects picks the rows of one type near the eye and stops at the size of the output
// array. The rows come from the global vegetation table, which this test fills by hand.
TEST(NearObjectChoice, RangeTypeAndTheLimitPerType) {
    VegetationRowCount = 0;
    // Appends one row as x, height, z and type, with the type stored as a float. It does not check
    // the table's size, so callers must stay within it.
    auto add = [](float x, float z, int type) {
        float* row = VegetationRows[VegetationRowCount++];
        row[0] = x;
        row[1] = 60.0f;
        row[2] = z;
        row[3] = float(type);
    };
    // The range includes its end: the object at exactly 160 is found and the one at 160.1 is not.
    // The third row has another type and must not show up in the count for type 1.
    add(160.0f, 0.0f, 1);
    add(160.1f, 0.0f, 1);
    add(0.0f, 5.0f, 0);
    static float out[NEAR_OBJECT_LIMIT][4];
    InstanceView view = OpenView();
    EXPECT_EQ(CollectNearObjects(1, view, out), 1);
    EXPECT_FLOAT_EQ(out[0][0], 160.0f);
    EXPECT_EQ(CollectNearObjects(0, view, out), 1);
    EXPECT_EQ(CollectNearObjects(2, view, out), 0);

    VegetationRowCount = 0;
    // One object more than the output holds. They stand one unit apart in rows of 100, for example
    // number 250 at x = 50, z = 2.
    for (int i = 0; i < NEAR_OBJECT_LIMIT + 1; ++i) add(float(i % 100), float(i / 100), 2);
    EXPECT_EQ(CollectNearObjects(2, view, out), NEAR_OBJECT_LIMIT);
    // The last entry is the object with index limit - 1, so objects are taken in table order and
    // the surplus one at the end is dropped.
    EXPECT_FLOAT_EQ(out[NEAR_OBJECT_LIMIT - 1][2], float((NEAR_OBJECT_LIMIT - 1) / 100));
    // The table is shared by the whole program, so it is emptied again for the tests that follow.
    VegetationRowCount = 0;
}

// Adds a small hand-made model and a vertex buffer helper to the render fixture, for the tests of
// the 64-copy buffers and the billboards.
class GrassBuffers : public RenderFixture {
protected:
    // A model of two groups of one triangle each; the second's name starts with '*'.
    void MakeModel(CModel* m) {
        // Both triangles use the same three vertices and differ only in the group that owns them,
        // so a wrong group choice shows up in the triangle count.
        m->m_NumVertices = 3;
        m->m_pVertices = new ModelVertex[3]{{-1, {0, 0, 0}}, {-1, {1, 0, 0}}, {-1, {0, 1, 0}}};
        m->m_NumTriangles = 2;
        m->m_pTriangles = new ModelTriangle[2]{};
        for (int t = 0; t < 2; ++t) {
            for (int c = 0; c < 3; ++c) {
                m->m_pTriangles[t].m_VertexIndices[c] = c;
                m->m_pTriangles[t].m_VertexNormals[c][1] = 1.0f;
            }
            // The corners get the texture coordinates (0,0), (1,0) and (0,1), matching their x and
            // y positions. Texture u therefore grows along +x, which is the tangent the buffer
            // test expects.
            m->m_pTriangles[t].m_S[1] = 1.0f;
            m->m_pTriangles[t].m_T[2] = 1.0f;
        }
        m->m_NumGroups = 2;
        m->m_pGroups = new ModelGroup[2]{};
        const char* names[2] = {"leaves", "*shadow"};
        for (int g = 0; g < 2; ++g) {
            m->m_pGroups[g].m_NumTriangles = 1;
            // Group 0 owns triangle 0 and group 1 owns triangle 1.
            m->m_pGroups[g].m_pTriangleIndices = new int32_t[1]{g};
            std::strcpy(m->m_pGroups[g].m_Name, names[g]);
        }
    }
    // Takes the size in vertices, not bytes. The caller owns the returned buffer and has to
    // release it.
    gfx::VertexBuffer* Buffer(int vertices) {
        gfx::VertexBuffer* b = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(vertices * sizeof(TerrainVertex), 0, 0, gfx::Pool::Managed, &b), gfx::kOk);
        return b;
    }
};

TEST_F(GrassBuffers, SixtyFourCopiesWithStarGroupsLeftOutOfObjects) {
    CModel model;
    MakeModel(&model);
    // Room for both triangles in all 64 copies: 2 * 3 * 64 = 384 vertices.
    gfx::VertexBuffer* buffer = Buffer(2 * 3 * INSTANCE_COPIES);
    EXPECT_EQ(BuildInstancedGrass(&model, buffer), 2);
    // Both builders return the triangles per copy: the grass keeps both groups, the objects lose
    // the one with the star. This second call writes over the grass, so the vertices read below
    // are those of the object version.
    EXPECT_EQ(BuildInstancedTreeVB(&model, buffer), 1);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), gfx::kOk);
    const TerrainVertex* v = static_cast<const TerrainVertex*>(data);
    EXPECT_FLOAT_EQ(v[0].uv1[0], 0.0f);
    EXPECT_FLOAT_EQ(v[3].uv1[0], 1.0f);  // one triangle per copy
    // With three vertices per copy, the last copy starts at vertex 63 * 3 = 189 and carries its
    // copy number in uv1.
    EXPECT_FLOAT_EQ(v[63 * 3].uv1[0], 63.0f);
    EXPECT_FLOAT_EQ(v[1].position[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].tangent[0], 1.0f);
    buffer->Unlock();
    // A buffer too small for 64 copies is refused, not written past.
    gfx::VertexBuffer* small = Buffer(10);
    EXPECT_EQ(FillInstancedModel(&model, small, false), -1);
    // A missing model gives the same -1 as a buffer that is too small, so callers can tell failure
    // from a count of zero.
    EXPECT_EQ(FillInstancedModel(nullptr, buffer, false), -1);
    small->Release();
    buffer->Release();
}

TEST_F(GrassBuffers, VegetationBillboardsFillFromThePlacedRowsAndDrawInOneCall) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir) / "data" / "models");
    fs::copy_file(fs::path(BX_GAME_DIR) / "data" / "models" / "particle.ms3d",
                  fs::path(dir) / "data" / "models" / "particle.ms3d");
    // Runs after the particle model has been copied into the test's folder and before the rows are
    // filled, because BuildTerrainParticleVB writes into the buffers made here.
    InitGPUParticles();
    ASSERT_NE(g_gpuParticles.renderBuffer, nullptr);
    VegetationRowCount = 3;
    for (int n = 0; n < 3; ++n) {
        VegetationRows[n][0] = 10.0f * n;
        VegetationRows[n][1] = 60.0f;
        VegetationRows[n][2] = -5.0f;
        VegetationRows[n][3] = float(n);
    }
    ASSERT_EQ(BuildTerrainParticleVB(), 3);
    void* data = nullptr;
    ASSERT_EQ(g_gpuParticles.dataBuffer->Lock(0, 0, &data, 0), gfx::kOk);
    const float* first = static_cast<const float*>(data);
    // Each object takes seven floats, so the second one starts at index 7. Its float 3 is its
    // number divided by 128, here 1 / 128, and its float 5 is the x of its row.
    EXPECT_FLOAT_EQ(first[7 + 3], 1.0f / 128.0f);  // the second object's column
    EXPECT_FLOAT_EQ(first[7 + 5], 10.0f);          // and its x
    g_gpuParticles.dataBuffer->Unlock();

    static const char text[] =
        "technique RenderParticle\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n"
        "    >>>\n    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n";
    gfx::Effect* effect = nullptr;
    char* errors = nullptr;
    // The length leaves out the terminating zero of the string.
    ASSERT_EQ(device->CreateEffect(text, sizeof text - 1, "gpu", &effect, &errors), gfx::kOk);
    if (errors) gfx::FreeEffectErrors(errors);
    GpuParticleView view{};
    // Each billboard is two triangles, so three objects give six, drawn with a single call.
    EXPECT_EQ(RenderGPUParticles(effect, view, false, false), 6);
    EXPECT_GE(Rec()->FindCall("DrawPrimitive TriangleList 0 6"), 0);
    effect->Release();

    // An empty table is a normal case and gives zero objects instead of an error.
    VegetationRowCount = 0;
    EXPECT_EQ(BuildTerrainParticleVB(), 0);
    ReleaseSharedTextures();
}

// The scene's billboard hook with the shipped effect: each pass draws every
// placed object in one call with its own technique.
TEST_F(GrassBuffers, EachScenePassDrawsTheBillboardsWithItsTechnique) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir) / "data" / "models");
    fs::copy_file(fs::path(BX_GAME_DIR) / "data" / "models" / "particle.ms3d",
                  fs::path(dir) / "data" / "models" / "particle.ms3d");
    std::ifstream in(std::string(BX_SOURCE_DIR) + "/data/shaders/gpuparticles.fx", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of building the string.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char* errors = nullptr;
    // The effect goes into the global slot because RenderGpuParticlePass is given only the pass
    // number; the technique it picks is read back from there.
    ASSERT_EQ(
        device->CreateEffect(source.c_str(), source.size(), "gpuparticles", &g_shadowMaps.gpuParticleEffect, &errors),
        gfx::kOk)
        << (errors ? errors : "");
    if (errors) gfx::FreeEffectErrors(errors);
    InitGPUParticles();
    VegetationRowCount = 2;
    for (int n = 0; n < 2; ++n) {
        VegetationRows[n][0] = 40.0f * n;
        VegetationRows[n][2] = 30.0f;
        VegetationRows[n][3] = 1.0f;
    }
    ASSERT_EQ(BuildTerrainParticleVB(), 2);
    device->SetTransform(gfx::TransformKind::View,
                         gfx::MatrixLookAtLH(gfx::Vec3{0, 80, -100}, gfx::Vec3{0, 60, 0}, gfx::Vec3{0, 1, 0}));
    struct Case {
        int pass;
        const char* technique;
    };
    const Case cases[] = {{VEGETATION_PASS_SCENE, "RenderParticle"},
                          {VEGETATION_PASS_SHADOW, "RenderParticleShadow"},
                          {VEGETATION_PASS_DEPTH, "RenderParticle_Post"}};
    for (const Case& c : cases) {
        // Cleared before each pass, so a draw call left from the previous pass cannot satisfy the
        // check.
        Rec()->calls.clear();
        RenderGpuParticlePass(c.pass);
        EXPECT_STREQ(g_shadowMaps.gpuParticleEffect->GetCurrentTechnique(), c.technique) << c.pass;
        // Two objects of two triangles each make the four triangles of the single call.
        EXPECT_GE(Rec()->FindCall("DrawPrimitive TriangleList 0 4"), 0) << c.pass;
    }
    VegetationRowCount = 0;
    ReleaseSharedTextures();
    g_shadowMaps.gpuParticleEffect->Release();
    // The slot outlives this test, so it must not keep pointing at the released effect.
    g_shadowMaps.gpuParticleEffect = nullptr;
}

}  // namespace

namespace {

// The scene's passes take the camera from the device's view: the eye, its cell
// and the plane 5 units ahead along the view.
TEST_F(GrassBuffers, SceneViewComesFromTheDeviceView) {
    // The expected cell comes from this eye: 100 / 8 + 256 = 268.5, which rounds up to 269, and
    // -200 / 8 + 256 = 231.
    const gfx::Vec3 eye{100.0f, 50.0f, -200.0f};
    device->SetTransform(gfx::TransformKind::View,
                         gfx::MatrixLookAtLH(eye, gfx::Vec3{100.0f, 50.0f, -100.0f}, gfx::Vec3{0.0f, 1.0f, 0.0f}));
    InstanceView view{};
    ASSERT_TRUE(SceneInstanceView(device, &view));
    EXPECT_NEAR(view.eye[0], 100.0f, 1e-3f);
    EXPECT_NEAR(view.eye[1], 50.0f, 1e-3f);
    EXPECT_NEAR(view.eye[2], -200.0f, 1e-3f);
    EXPECT_EQ(view.camCell[0], 269);
    EXPECT_EQ(view.camCell[1], 231);

    VegetationRowCount = 0;
    // The view runs along +z from z = -200, so the near plane lies at -195. The rows are 50 ahead,
    // 50 behind, 3 ahead and 6 ahead; only the first and the last pass.
    const float rows[4][2] = {{100.0f, -150.0f}, {100.0f, -250.0f}, {100.0f, -197.0f}, {100.0f, -194.0f}};
    for (const auto& r : rows) {
        float* row = VegetationRows[VegetationRowCount++];
        row[0] = r[0];
        row[1] = 0.0f;
        row[2] = r[1];
        row[3] = 1.0f;
    }
    static float out[NEAR_OBJECT_LIMIT][4];
    // Ahead: drawn; behind the eye or within the first 5 units: not.
    ASSERT_EQ(CollectNearObjects(1, view, out), 2);
    EXPECT_FLOAT_EQ(out[0][2], -150.0f);
    EXPECT_FLOAT_EQ(out[1][2], -194.0f);
    VegetationRowCount = 0;
}

}  // namespace
