// Plain meshes from ".x" files: every mesh of a file placed by its frames, in
// the 32-byte layout, normals computed when the file has none; the device
// buffers made on the recording device and drawn whole; a missing, refused or
// empty file gives the failure code and leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "models/multi_anim.h"
#include "models/x_mesh.h"
#include "support/recording_device.h"
#include "support/temp_dir.h"

namespace {

// A quad two frames down (the root moves 10 along x, the child scales by 2 and
// lifts 5) with no normals, and a triangle at the top of the file with its
// normals and texture coordinates.
const char kTwoMeshes[] = R"(xof 0303txt 0032
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Frame Child {
    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,5,0,1;; }
    Mesh Quad {
      4;
      0;0;0;, 1;0;0;, 1;0;1;, 0;0;1;;
      1;
      4;0,1,2,3;;
    }
  }
}
Mesh Triangle {
  3;
  0;0;0;, 1;0;0;, 0;1;0;;
  1;
  3;0,1,2;;
  MeshNormals { 1; 0;0;-3;; 1; 3;0,0,0;; }
  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }
}
)";

XFileData Parse(const std::string& text) {
    XFileData data;
    char reason[256] = {};
    EXPECT_EQ(ParseXFile(text.data(), text.size(), &data, reason, sizeof reason), 0) << reason;
    return data;
}

TEST(XMesh, EveryMeshIsPlacedByItsFramesInTheEnginesLayout) {
    MeshGeometry geometry;
    ASSERT_TRUE(BuildMeshGeometry(Parse(kTwoMeshes), &geometry));
    ASSERT_EQ(geometry.vertices.size(), 7u);
    // The quad's fan as two triangles, then the triangle after the quad's vertices.
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    EXPECT_EQ(geometry.indices, indices);
    // (1, 0, 1) scaled by 2, lifted 5, moved 10 along x.
    const MeshVertex& corner = geometry.vertices[2];
    EXPECT_FLOAT_EQ(corner.position[0], 12.0f);
    EXPECT_FLOAT_EQ(corner.position[1], 5.0f);
    EXPECT_FLOAT_EQ(corner.position[2], 2.0f);
    for (int v = 0; v < 4; ++v) {
        const float* n = geometry.vertices[size_t(v)].normal;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f) << "computed normal " << v;
        EXPECT_NEAR(std::fabs(n[1]), 1.0f, 1e-5f) << "a flat quad's normal is upright";
    }
    // The file's own normal, made unit length, and its texture coordinates.
    const MeshVertex& top = geometry.vertices[6];
    EXPECT_FLOAT_EQ(top.position[1], 1.0f);
    EXPECT_FLOAT_EQ(top.normal[2], -1.0f);
    EXPECT_FLOAT_EQ(top.uv[0], 0.0f);
    EXPECT_FLOAT_EQ(top.uv[1], 1.0f);
    EXPECT_FLOAT_EQ(geometry.vertices[5].uv[0], 1.0f);

    // Frames alone give no triangles.
    EXPECT_FALSE(BuildMeshGeometry(Parse("xof 0303txt 0032\nFrame Alone { }\n"), &geometry));
}

class XMeshLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Make("xmesh"));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        std::filesystem::create_directories(folder.Path() + "/data/models");
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        ASSERT_TRUE(recording.Create(64, 64));
        g_engineCore.m_logging = 1;
    }
    void TearDown() override {
        mesh.Release();
        recording.Release();
        if (!previous.empty()) (void)chdir(previous.c_str());
    }
    void Write(const char* name, const std::string& text) {
        std::ofstream(folder.Path() + "/data/models/" + name, std::ios::binary) << text;
    }
    gfx::RecordingDevice* Device() { return static_cast<gfx::RecordingDevice*>(recording.device); }

    TempDir folder;
    std::string previous;
    RecordingEngineDevice recording;
    CXMesh mesh;
};

TEST_F(XMeshLoading, ALoadedMeshDrawsEveryTriangle) {
    Write("two.x", kTwoMeshes);
    ASSERT_EQ(LoadMesh(recording.device, "data\\models\\two.x", &mesh), 0);
    EXPECT_TRUE(mesh.Ready());
    EXPECT_EQ(mesh.m_vertexCount, 7u);
    EXPECT_EQ(mesh.m_triangleCount, 3u);
    mesh.Draw(recording.device);
    EXPECT_EQ(Device()->CountCalls("DrawIndexedPrimitive TriangleList 0 0 7 0 3"), 1);
}

TEST_F(XMeshLoading, MissingRefusedAndEmptyFilesGiveTheFailureCode) {
    Write("cut.x", std::string(kTwoMeshes).substr(0, 200));
    Write("frames.x", "xof 0303txt 0032\nFrame Alone { }\n");
    Write("two.x", kTwoMeshes);
    ASSERT_EQ(LoadMesh(recording.device, "data\\models\\two.x", &mesh), 0);
    for (const char* path : {"data\\models\\none.x", "data\\models\\cut.x", "data\\models\\frames.x"}) {
        // A failed load leaves the mesh empty, even one that held a mesh before.
        EXPECT_EQ(LoadMesh(recording.device, path, &mesh), X_RESULT_FAIL) << path;
        EXPECT_FALSE(mesh.Ready()) << path;
        mesh.Draw(recording.device);
    }
    EXPECT_EQ(Device()->CountCalls("DrawIndexedPrimitive"), 0);
    // Without a device nothing is made.
    EXPECT_NE(LoadMesh(nullptr, "data\\models\\two.x", &mesh), 0);
    EXPECT_FALSE(mesh.Ready());
}

}  // namespace
