// The sun's .x sphere and the environment-object billboard model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "contentgen/basic_models.h"
#include "contentgen/file_output.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/x_mesh_writer.h"
#include "models/model.h"

namespace {

using namespace content;

// Reads a count line ("  N;") and then N list lines of the text mesh.
std::vector<std::string> ReadList(std::istream& in) {
    // stoi skips the leading spaces and stops at the semicolon, so "  45;" gives 45. The stream is
    // left just after the list, ready for the next one.
    std::string line;
    std::getline(in, line);
    const int count = std::stoi(line);
    std::vector<std::string> items(static_cast<size_t>(count));
    for (std::string& item : items) std::getline(in, item);
    return items;
}

TEST(XMeshWriterTest, SphereListsMatchTheirCountsAndFacesStayInRange) {
    std::istringstream in(BuildXSphere(2.0f, 8, 4));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "xof 0303txt 0032");
    // Consumes the Mesh line itself, so the next line read is the position count.
    while (std::getline(in, line) && line.rfind("Mesh ", 0) != 0) {
    }
    const std::vector<std::string> positions = ReadList(in);
    const std::vector<std::string> faces = ReadList(in);
    // Eight slices and four stacks give (8 + 1) * (4 + 1) = 45 positions and 2 * 8 * 4 = 64
    // triangles.
    ASSERT_EQ(positions.size(), 9u * 5u) << "a seam column and both poles";
    ASSERT_EQ(faces.size(), 2u * 8u * 4u);
    for (size_t i = 0; i < positions.size(); ++i) {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(positions[i].c_str(), " %f;%f;%f;", &x, &y, &z), 3) << positions[i];
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 2.0f, 1e-4f);
        // List items are separated by commas and the last one closes the list with a semicolon.
        EXPECT_EQ(positions[i].back(), i + 1 == positions.size() ? ';' : ',');
    }
    for (const std::string& face : faces) {
        int n = 0, a = -1, b = -1, c = -1;
        ASSERT_EQ(std::sscanf(face.c_str(), " %d;%d,%d,%d;", &n, &a, &b, &c), 4) << face;
        EXPECT_EQ(n, 3);
        for (int index : {a, b, c}) EXPECT_LT(index, static_cast<int>(positions.size()));
    }
    while (std::getline(in, line) && line.find("MeshNormals") == std::string::npos) {
    }
    EXPECT_EQ(ReadList(in).size(), positions.size()) << "one normal per vertex";
}

using ExtraMeshesTest = ContentFixture;

// Writes the model, then reads it back through the game's own loader, so writer and loader have to
// agree on the format.
TEST_F(ExtraMeshesTest, ParticleModelIsOneUprightQuad) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildMs3d(BuildParticle(), bytes));
    const std::string path = dir + "/particle.ms3d";
    ASSERT_TRUE(SaveFile(path, bytes));
    CModel model;
    ASSERT_EQ(model.LoadMS3D(path.c_str()), 1);
    EXPECT_EQ(model.m_NumTriangles, 2);
    float top = 0;
    // Component 1 is the height, and the tallest vertex has to stand at 1.
    for (int i = 0; i < model.m_NumVertices; ++i) top = std::max(top, model.m_pVertices[i].m_Position[1]);
    EXPECT_FLOAT_EQ(top, 1.0f);
}

}  // namespace
