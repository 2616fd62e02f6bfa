/*
 * Checks the content generator's basic writers by building small inputs and reading the resulting
 * bytes back at fixed offsets. The image tests cover the TGA, BMP and cube-map DDS layouts and the
 * halving of pictures, and the sound tests cover the WAV header and a loop without a jump. The
 * shapes test works on the model itself, comparing each triangle's winding with the side it should
 * face and with its stored normal. The last test goes to disk and shows that a save which fails
 * leaves the previous file as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>

#include "content_fixture.h"
#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_model.h"
#include "contentgen/shapes.h"
#include "contentgen/wav_writer.h"

namespace {

using namespace content;
using WritersTest = ContentFixture;

TEST(ImageWritersTest, TgaIsThirtyTwoBitBottomUpWithAlpha) {
    // The two marked corners have four different bytes each, so a wrong row order or channel order
    // cannot give the same result.
    Image image(3, 2, 0);
    image.At(0, 0) = 0x11223344u;  // top left
    image.At(2, 1) = 0xAABBCCDDu;  // bottom right
    const std::vector<uint8_t> tga = BuildTga(image);
    ASSERT_EQ(tga.size(), kTgaHeaderSize + 3 * 2 * 4);
    EXPECT_EQ(tga[2], 2) << "uncompressed true colour";
    EXPECT_EQ(Peek<uint16_t>(tga, 12), 3);
    EXPECT_EQ(Peek<uint16_t>(tga, 14), 2);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17], 8) << "eight alpha bits, bottom-left origin";
    // The bottom row comes first; texels are B, G, R, A.
    EXPECT_EQ(Peek<uint32_t>(tga, kTgaHeaderSize + 2 * 4), 0xAABBCCDDu);
    // The top row follows the bottom row's three texels. 0x11223344 is stored as 44 33 22 11, blue
    // first and alpha last.
    EXPECT_EQ(tga[kTgaHeaderSize + 3 * 4], 0x44);
    EXPECT_EQ(tga[kTgaHeaderSize + 3 * 4 + 3], 0x11);
}

TEST(ImageWritersTest, BmpRowsArePaddedToFourBytes) {
    Image image(5, 3, 0xFF000000u);
    image.At(0, 2) = 0xFF0000FFu;  // bottom left, blue
    const std::vector<uint8_t> bmp = BuildBmp(image);
    const uint32_t row = 16;  // 5 x 3 = 15 bytes, padded
    ASSERT_EQ(bmp.size(), kBmpHeaderSize + row * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(Peek<uint32_t>(bmp, 2), bmp.size());
    EXPECT_EQ(Peek<int32_t>(bmp, 18), 5);
    EXPECT_EQ(Peek<int32_t>(bmp, 22), 3);
    EXPECT_EQ(Peek<uint16_t>(bmp, 28), 24);
    EXPECT_EQ(bmp[kBmpHeaderSize], 0xFF) << "blue byte of the bottom-left pixel comes first";
}

TEST(ImageWritersTest, DdsCubeHasSixFaces) {
    Image faces[6];
    // Each face carries its own number in the blue byte, so the check on the last face also proves
    // the order in which they are stored.
    for (int f = 0; f < 6; ++f) faces[f] = Image(4, 4, 0xFF000000u | static_cast<uint32_t>(f));
    const std::vector<uint8_t> dds = BuildDdsCube(faces);
    ASSERT_EQ(dds.size(), kDdsHeaderSize + 6 * 4 * 4 * 4);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    EXPECT_EQ(Peek<uint32_t>(dds, 4), 124u);
    EXPECT_EQ(Peek<uint32_t>(dds, 112) & 0xFE00u, 0xFE00u) << "cube map with all faces";
    // A 4 x 4 face of 4-byte texels takes 64 bytes, so face 5 starts 320 bytes after the header.
    EXPECT_EQ(Peek<uint32_t>(dds, kDdsHeaderSize + 5 * 64), 0xFF000005u);
}

TEST(ImageWritersTest, DownscaleHalvesAndKeepsAMinimumSide) {
    Image image(64, 16, 0);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 16; ++y) image.At(x, y) = (x % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    // Each side halves on its own and stops at the minimum of 8. With four steps the width goes
    // 64, 32, 16, 8, 8, while the height goes 16, 8 and stays there.
    const struct { int steps, width, height; } cases[] = {{0, 64, 16}, {1, 32, 8}, {2, 16, 8}, {4, 8, 8}};
    for (const auto& c : cases) {
        Image small = Downscale(image, c.steps, 8);
        EXPECT_EQ(small.width, c.width) << c.steps;
        EXPECT_EQ(small.height, c.height) << c.steps;
    }
    // Each 2 x 2 block has two black and two white texels: 510 / 4 = 127.5, cut to 127. Alpha is
    // averaged too and stays 255.
    EXPECT_EQ(Downscale(image, 1, 8).At(0, 0), Argb(255, 127, 127, 127)) << "box filter averages";
}

TEST(WavWriterTest, HeaderDescribesSixteenBitPcm) {
    const Sound tone = Tone(440, 0.5f, 0.5f);
    // Half a second at 22050 samples per second.
    ASSERT_EQ(tone.samples.size(), 11025u);
    const std::vector<uint8_t> wav = BuildWav(tone);
    ASSERT_EQ(wav.size(), kWavHeaderSize + 11025 * 2);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and the size field itself.
    EXPECT_EQ(Peek<uint32_t>(wav, 4), wav.size() - 8);
    EXPECT_EQ(Peek<uint16_t>(wav, 20), 1);
    EXPECT_EQ(Peek<uint16_t>(wav, 22), 1);
    EXPECT_EQ(Peek<uint32_t>(wav, 24), 22050u);
    EXPECT_EQ(Peek<uint16_t>(wav, 34), 16);
    EXPECT_EQ(Peek<uint32_t>(wav, 40), 11025u * 2);
    int peak = 0;
    for (int16_t s : tone.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Half of full scale, 32767 / 2. The margin allows for samples that do not fall exactly on a
    // crest.
    EXPECT_NEAR(peak, 16383, 200);
    EXPECT_EQ(tone.samples.front(), 0) << "fades in";
}

TEST(WavWriterTest, EngineHumLoopsOnAWholePeriod) {
    const Sound hum = EngineHum(100, 10, 0.5f);
    // Ten periods at 100 Hz last 0.1 s, which is a whole number of samples at 22050 Hz. A
    // fractional length would cut the last period short.
    ASSERT_EQ(hum.samples.size(), 2205u);
    // The sample after the last is the first again: no jump at the loop point.
    EXPECT_LT(std::abs(hum.samples.back() - hum.samples.front()), 2000);
}

// The shapes are built around the origin, so a triangle's midpoint also serves as the direction
// from the centre. The cross product of two edges gives the side the winding faces, and the sign
// of its dot product with the midpoint tells outward from inward.
TEST(ShapesTest, FacesPointTheWayTheirWindingSays) {
    Ms3dModel m;
    const float mn[3] = {-1, -2, -3}, mx[3] = {1, 2, 3}, centre[3] = {0, 0, 0};
    const int box = AddBox(m, "box", -1, mn, mx);
    const int sphere = AddSphere(m, "sphere", -1, centre, 2, 8, 6);
    const int dome = AddDome(m, "dome", -1, 5, 8, 4, true);
    const int ring = AddRing(m, "ring", -1, 4, 0, 1, 8, false);
    // The counts include collapsed triangles: sphere 8 * 6 * 2 = 96, dome 8 * 4 * 2 = 64, ring 8 *
    // 2 = 16. The dome is built to be seen from inside, hence its -1.
    const struct {
        int group;
        float outward;  // +1 faces away from the centre, -1 towards it
        size_t triangles;
    } cases[] = {{box, 1, 12}, {sphere, 1, 96}, {dome, -1, 64}, {ring, 1, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(m.groups[c.group].name);
        ASSERT_EQ(m.groups[c.group].triangleIndices.size(), c.triangles);
        for (uint16_t t : m.groups[c.group].triangleIndices) {
            const Ms3dTriangle& tri = m.triangles[t];
            const float* p[3];
            for (int k = 0; k < 3; ++k) p[k] = m.vertices[tri.vertexIndices[k]].position;
            float e1[3], e2[3], mid[3];
            for (int k = 0; k < 3; ++k) {
                e1[k] = p[1][k] - p[0][k];
                e2[k] = p[2][k] - p[0][k];
                mid[k] = (p[0][k] + p[1][k] + p[2][k]) / 3;
            }
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A collapsed triangle has a zero cross product, so the strict comparisons below would
            // fail for it although it has no side to face.
            if (area < 1e-6f) continue;       // the collapsed triangles at a pole
            if (c.group == ring) mid[1] = 0;  // the ring faces away from its axis
            // The outward factor flips the sign for the dome, so one comparison serves both
            // directions.
            EXPECT_GT((n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2]) * c.outward, 0.0f) << "triangle " << t;
            EXPECT_GT(n[0] * tri.normals[0][0] + n[1] * tri.normals[0][1] + n[2] * tri.normals[0][2], 0.0f)
                << "stored normal agrees with the winding, triangle " << t;
            EXPECT_EQ(tri.groupIndex, c.group);
        }
    }
}

TEST_F(WritersTest, FailedSaveLeavesTheOldFileAndNoPart) {
    const std::string path = dir + "/models/a.ms3d";
    // The test does not create the models folder itself; the save does.
    ASSERT_TRUE(SaveFile(path, {1, 2, 3}));
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(path + ".part");
    std::string error;
    EXPECT_FALSE(SaveFile(path, {9, 9}, &error));
    EXPECT_FALSE(error.empty());
    // New bytes go to the .part name first, so a failure there happens before the old file is
    // touched.
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
    // A parent that is a file cannot be made into a folder.
    EXPECT_FALSE(SaveFile(path + "/inside.tga", {1}, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

}  // namespace
