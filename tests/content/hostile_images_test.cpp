// Broken and hostile image files, made from the generator's writers, through
// the game's texture creation: each is refused and leaves no texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_fixture.h"
#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"
#include "base/package_loaders.h"
#include "render/texture_slot.h"

namespace {

using namespace content;

using HostileImagesTest = DeviceFixture;

template <typename T>
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t length) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length));
}

TEST_F(HostileImagesTest, BrokenTgaAndBmpFilesAreRefusedWithoutATexture) {
    const Image picture = Checker(16, 4, Argb(255, 200, 0, 0), Argb(255, 0, 0, 200));
    const std::vector<uint8_t> tga = BuildTga(picture), bmp = BuildBmp(picture);
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty TGA", "a.tga", {}},
        {"TGA header cut", "a.tga", Cut(tga, 10)},
        {"TGA of zero width", "a.tga", With<uint16_t>(tga, 12, 0)},
        {"TGA of 7 bits a pixel", "a.tga", With<uint8_t>(tga, 16, 7)},
        {"TGA of huge size", "a.tga", With<uint16_t>(With<uint16_t>(tga, 12, 0xFFFF), 14, 0xFFFF)},
        {"TGA with half its pixels", "a.tga", Cut(tga, 18 + 16 * 4 * 8)},
        {"empty BMP", "a.bmp", {}},
        {"BMP header cut", "a.bmp", Cut(bmp, 30)},
        {"BMP with half its rows", "a.bmp", Cut(bmp, kBmpHeaderSize + 16 * 3 * 8)},
        {"BMP of huge size", "a.bmp", With<int32_t>(With<int32_t>(bmp, 18, 0x10000), 22, 0x10000)},
        {"BMP of zero width", "a.bmp", With<int32_t>(bmp, 18, 0)},
        {"BMP pixels beyond the file", "a.bmp", With<uint32_t>(bmp, 10, 0x7FFFFFF0)},
        {"BMP of 5 bits a pixel", "a.bmp", With<uint16_t>(bmp, 28, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/" + c.file;
        ASSERT_TRUE(SaveFile(path, c.bytes));
        CTextureSlot slot;
        testing::internal::CaptureStdout();
        const long result = slot.CreateFromFile(path.c_str(), TEXTURE_FULL_MIP_CHAIN, TEXTURE_COLOUR_KEY_MAGENTA);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(result, TEXTURE_CREATED);
        EXPECT_EQ(slot.Get(), nullptr);
    }
    // The intact files still make textures after all that.
    for (const auto& [file, bytes] : {std::pair{"good.tga", tga}, std::pair{"good.bmp", bmp}}) {
        ASSERT_TRUE(SaveFile(dir + "/" + file, bytes));
        CTextureSlot slot;
        EXPECT_EQ(slot.CreateFromFile((dir + "/" + file).c_str(), 1, 0), TEXTURE_CREATED) << file;
    }
}

}  // namespace
