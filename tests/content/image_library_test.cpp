// The generated images open in the image library the game loads textures with.
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstring>
#include <string>

#include "content_fixture.h"
#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"

namespace {

using namespace content;

// Each test gets one image name, bound for its whole run, so the handle-less il calls below all
// act on that image. The base fixture is set up first and torn down last.
class ImageLibraryTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        ilInit();
        // Without a fixed origin the library hands rows back in the file's own order, and
        // bottom-up files would put the bottom row at the start of the data.
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        ilGenImages(1, &image);
        ilBindImage(image);
    }
    void TearDown() override {
        ilDeleteImages(1, &image);
        ContentFixture::TearDown();
    }
    // Loads a file and gives its top-left texel as ARGB.
    bool Open(const std::string& path, int* width, int* height, uint32_t* topLeft) {
        if (!ilLoadImage(path.c_str())) return false;
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        // BGRA bytes read as a little-endian 32-bit number give 0xAARRGGBB, the layout the
        // expected Argb values use.
        if (!ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE)) return false;
        std::memcpy(topLeft, ilGetData(), 4);
        return true;
    }
    ILuint image = 0;
};

Image Marked(int w, int h) {
    Image image(w, h, Argb(255, 10, 20, 30));
    // Only this corner differs from the fill, so a flipped or mirrored picture shows the fill
    // colour there instead.
    image.At(0, 0) = Argb(200, 250, 0, 5);
    return image;
}

TEST_F(ImageLibraryTest, TgaAndBmpOpenTheRightWayUp) {
    const Image source = Marked(16, 8);
    ASSERT_TRUE(SaveTga(dir + "/a.tga", source));
    ASSERT_TRUE(SaveBmp(dir + "/a.bmp", source));
    // The BMP carries no alpha, so the marked texel's 200 comes back as 255.
    const struct {
        const char* file;
        uint32_t expected;
    } cases[] = {{"/a.tga", Argb(200, 250, 0, 5)}, {"/a.bmp", Argb(255, 250, 0, 5)}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        uint32_t texel = 0;
        ASSERT_TRUE(Open(dir + c.file, &w, &h, &texel)) << c.file;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(texel, c.expected) << c.file;
    }
}

TEST_F(ImageLibraryTest, CubeMapOpensWithSixFaces) {
    Image faces[6];
    for (int f = 0; f < 6; ++f) faces[f] = Marked(8, 8);
    ASSERT_TRUE(SaveFile(dir + "/cube.dds", BuildDdsCube(faces)));
    ASSERT_TRUE(ilLoadImage((dir + "/cube.dds").c_str()));
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 8);
    EXPECT_EQ(ilGetInteger(IL_NUM_FACES), 5) << "five faces after the first";
}

}  // namespace
