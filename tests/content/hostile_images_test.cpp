// Broken and hostile image files, made from the generator's writers, through
// the game's texture creation: each is refused and leaves no texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <IL/il.h>

#include "base/package_loaders.h"
#include "content_fixture.h"
#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"
#include "devices/devil_interface.h"
#include "devices/graphics_device.h"
#include "platform/gfx/image_check.h"
#include "platform/os/log_sink.h"
#include "render/texture_slot.h"

namespace {

using namespace content;

using HostileImagesTest = DeviceFixture;

// Returns a copy with one field overwritten, so the intact image can be reused and calls can be
// nested to change several fields. T sets how many bytes are written and must match the field's
// width. memcpy allows for unaligned fields such as the BMP width at 18. The bounds are not
// checked: offset plus the size of T must lie within bytes.
template <typename T>
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
    return bytes;
}

// Keeps the first length bytes, to imitate a file that was cut short. The length must not exceed
// the size of the input.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t length) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length));
}

TEST_F(HostileImagesTest, BrokenTgaAndBmpFilesAreRefusedWithoutATexture) {
    // The picture is 16 x 16, which the sizes in the cases rely on: 16 * 4 * 8 is half of the
    // TGA's 1024 pixel bytes and 16 * 3 * 8 half of the BMP's 768. A BMP row of 48 bytes needs no
    // padding.
    const Image picture = Checker(16, 4, Argb(255, 200, 0, 0), Argb(255, 0, 0, 200));
    const std::vector<uint8_t> tga = BuildTga(picture), bmp = BuildBmp(picture);
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one thing in an otherwise intact file. TGA fields changed are the width at
    // 12, height at 14 and bits a pixel at 16; BMP fields are the pixel start at 10, width at 18,
    // height at 22 and bits a pixel at 28. The huge BMP has 65536 a side because the product, 2 to
    // the power of 32, comes out as 0 in 32-bit arithmetic and could pass for a small size.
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
        // A new slot for each case, so a texture found in it can only come from this file.
        CTextureSlot slot;
        testing::internal::CaptureStdout();
        // The result is held until the capture has ended, so that a failure message is not
        // swallowed with the loader's output.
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

// Takes ints so that letters, constants and computed values can be mixed in one list without
// narrowing errors. Only the low 8 bits of each are kept, so a larger number must be split by the
// caller.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

// A PNG signature and header of the given sides, then an end chunk.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
    // PNG numbers are big-endian, so the sides are pushed from the top byte down: 16384 becomes 00
    // 00 40 00. The 13 is the length of the header chunk's data.
    std::vector<uint8_t> png = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(v >> shift));
    // Finishes the header with 8 bits a channel, colour type 6 (RGBA) and three zero method bytes.
    // Then come a zero checksum, which is not computed, and the empty end chunk. There is no pixel
    // data, so the whole file is 45 bytes whatever sides it claims.
    const std::vector<uint8_t> tail =
        Bytes({8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    png.insert(png.end(), tail.begin(), tail.end());
    return png;
}

// A JPEG start, a baseline frame header of the given sides, and its end.
std::vector<uint8_t> JpegClaiming(int width, int height) {
    // Height comes before width in a JPEG frame header, both big-endian in 16 bits, so a side
    // can't exceed 65535; 2000 is stored as 7 and 208. One colour component is declared and no
    // scan follows, so there is nothing to decode.
    return Bytes({0xFF,        0xD8,          0xFF,       0xE0,         0, 4, 0,    0, 0xFF, 0xC0, 0, 11, 8,
                  height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0, 0xFF, 0xD9});
}

// A 64 x 64 TGA with a colour map of `entries` 24-bit entries, every pixel
// `index`; run-length coded in packets of 128 when asked.
std::vector<uint8_t> PaletteTga(int entries, int index, bool runLength) {
    // The 18 header bytes have the entry count split low byte first; image type 1 is a plain
    // colour-mapped picture and 9 its run-length form. The palette that follows is filled with one
    // value, as only the indices matter here.
    std::vector<uint8_t> tga =
        Bytes({0, 1, runLength ? 9 : 1, 0, 0, entries & 0xFF, entries >> 8, 24, 0, 0, 0, 0, 64, 0, 64, 0, 8, 0});
    tga.insert(tga.end(), size_t(entries) * 3, 0x40);
    if (!runLength) {
        tga.insert(tga.end(), 64 * 64, uint8_t(index));
        return tga;
    }
    // 0xFF is the run flag 0x80 plus 127, meaning 128 pixels of the one index that follows. 32
    // such packets give 4096 pixels, exactly 64 x 64.
    for (int packet = 0; packet < 32; packet++) {
        tga.push_back(0xFF);
        tga.push_back(uint8_t(index));
    }
    return tga;
}

// A 64 x 64 BMP of 8 bits a pixel with `entries` palette entries, every pixel
// `index`; run-length coded (a run of 64 and an end of line a row) when asked.
std::vector<uint8_t> PaletteBmp(int entries, int index, bool runLength) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; y++) {
        if (runLength) {
            // A run of 64 pixels of index, then the pair 0, 0 that ends the line. Uncompressed
            // rows are 64 bytes, already a multiple of four, so they need no padding.
            for (int b : {64, index, 0, 0}) pixels.push_back(uint8_t(b));
        } else {
            pixels.insert(pixels.end(), 64, uint8_t(index));
        }
    }
    if (runLength) pixels.back() = 1;  // the last end of line ends the image
    // The pixels start after 54 header bytes and 4 bytes for each palette entry: with 2 entries at
    // byte 62. The run-length form adds 64 rows of 4 bytes and so comes to 318 bytes, the figure
    // that one of the cases below expects in its message.
    const uint32_t start = 54 + uint32_t(entries) * 4;
    // The fill value is meant for the palette but covers the header too, so every header field has
    // to be written below, even those that are zero.
    std::vector<uint8_t> bmp(start, 0x40);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp = With<uint32_t>(With<uint32_t>(bmp, 2, start + uint32_t(pixels.size())), 6, 0);
    bmp = With<uint32_t>(With<uint32_t>(With<int32_t>(With<int32_t>(bmp, 10, int32_t(start)), 14, 40), 18, 64), 22, 64);
    bmp = With<uint16_t>(With<uint16_t>(bmp, 26, 1), 28, 8);
    bmp = With<uint32_t>(With<uint32_t>(bmp, 30, runLength ? 1 : 0), 34, uint32_t(pixels.size()));
    bmp =
        With<uint32_t>(With<uint32_t>(With<uint32_t>(With<uint32_t>(bmp, 38, 0), 42, 0), 46, uint32_t(entries)), 50, 0);
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

// The sink's lambda captures nothing, so the lines need a home outside the test. The test clears
// it before it installs the sink.
std::vector<std::string> g_platformLog;

// An image of the given type and sides written by the image library itself.
std::vector<uint8_t> LibraryImage(const std::string& path, int width, int height) {
    // Makes real compressed files, which the hand-built headers above can't stand in for. The
    // picture is plain grey, and its bytes are read back from path after saving.
    std::vector<uint8_t> file;
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0x80);
    ilTexImage(ILuint(width), ILuint(height), 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data());
    // Lets the save replace a file that is already at path, which the library otherwise refuses to
    // do.
    ilEnable(IL_FILE_OVERWRITE);
    // The library picks the format from the path's extension, so .png and .jpg need no further
    // choice. A failed save is reported below without ending the helper.
    bool saved = ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
    EXPECT_TRUE(saved) << path;
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return file;
}

TEST_F(HostileImagesTest, HeadersClaimingMoreThanTheFileHoldsAreRefusedBeforeDecoding) {
    const Image picture = Checker(16, 4, Argb(255, 200, 0, 0), Argb(255, 0, 0, 200));
    const std::vector<uint8_t> bmp = BuildBmp(picture),
                               rle = BuildRleTga(Checker(64, 64, Argb(255, 1, 2, 3), Argb(255, 1, 2, 3)));
    // 23 bytes: a run-length TGA header claiming 16384 x 16384 and one packet.
    std::vector<uint8_t> rleHuge = With<uint16_t>(With<uint16_t>(Cut(rle, kTgaHeaderSize), 12, 16384), 14, 16384);
    for (int b : {0xFF, 1, 2, 3, 255}) rleHuge.push_back(uint8_t(b));
    std::vector<uint8_t> dds(kDdsHeaderSize, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    // Sets the header size of 124, height and width of 4096 and the pixel format's size of 32. The
    // next two lines describe 32-bit RGB with alpha and its four channel masks. Such a picture
    // needs 67108864 bytes of pixels, while the file ends after its 128 header bytes.
    dds = With<uint32_t>(With<uint32_t>(With<uint32_t>(With<uint32_t>(dds, 4, 124), 12, 4096), 16, 4096), 76, 32);
    dds = With<uint32_t>(With<uint32_t>(With<uint32_t>(dds, 80, 0x41), 88, 32), 92, 0xFF0000);
    dds = With<uint32_t>(With<uint32_t>(With<uint32_t>(dds, 96, 0xFF00), 100, 0xFF), 104, 0xFF000000);
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
        // A part of the refusal message that must appear, so a file turned away for some other
        // cause still fails the test.
        const char* reason;
    };
    // The sizes are picked to reach different limits. 70000 x 1 breaks the limit of 16384 a side;
    // 16384 x 16384 keeps to it but breaks the total of 67108864. 4000 x 4000 passes both, so it
    // is refused for having too little data, as is the BMP of 8192 x 8192, which equals the total
    // exactly. In the BMP that claims 256 entries the pixels start at byte 62, which leaves room
    // for (62 - 54) / 4 = 2, so index 200 is outside.
    const Case cases[] = {
        {"BMP claiming 100000 x 100000", "huge.bmp", With<int32_t>(With<int32_t>(bmp, 18, 100000), 22, 100000),
         "100000 x 100000"},
        {"top-down BMP claiming 100000 rows", "rows.bmp", With<int32_t>(bmp, 22, -100000), "16 x 100000"},
        {"run-length BMP at 24 bits a pixel", "rle24.bmp", With<uint32_t>(bmp, 30, 1), "run-length coding 1"},
        {"run-length BMP whose coded data outgrows the file", "rle8.bmp",
         With<uint32_t>(With<uint32_t>(With<uint16_t>(bmp, 28, 8), 30, 1), 34, 0xFFFF0400), "longer than the file"},
        {"run-length TGA claiming 16384 x 16384", "rle.tga", rleHuge, "16384 x 16384"},
        {"run-length TGA claiming 4096 x 4096", "rle4k.tga",
         With<uint16_t>(With<uint16_t>(rleHuge, 12, 4096), 14, 4096),
         "a run-length TGA of 23 bytes can't hold 16777216 pixels"},
        {"run-length TGA cut before its pixels", "cut.tga", Cut(rle, kTgaHeaderSize), "can't hold 4096 pixels"},
        {"PNG claiming 16384 x 16384", "huge.png", PngClaiming(16384, 16384), "more than 67108864 in all"},
        {"PNG claiming 4000 x 4000", "big.png", PngClaiming(4000, 4000), "can't inflate"},
        {"PNG claiming 70000 wide", "wide.png", PngClaiming(70000, 1), "more than 16384 a side"},
        {"JPEG claiming 16384 x 16384", "huge.jpg", JpegClaiming(16384, 16384), "more than 67108864 in all"},
        {"JPEG claiming 2000 x 2000", "big.jpg", JpegClaiming(2000, 2000), "can't hold 4000000 pixels"},
        {"JPEG with no frame header", "none.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xD9}), "frame header"},
        {"DDS claiming 4096 x 4096 in its header alone", "huge.dds", dds, "the file holds 128"},
        {"a text file named as an image", "text.gif", Bytes({'h', 'i', '\n'}), "not an image type"},
        {"palette TGA of 2 entries with index 255", "palette.tga", PaletteTga(2, 255, false),
         "a colour index of 255 lies outside its palette of 2 entries"},
        {"run-length palette TGA of 2 entries with index 255", "palette9.tga", PaletteTga(2, 255, true),
         "a colour index of 255 lies outside its palette of 2 entries"},
        {"8-bit BMP of 2 entries with index 255", "palette.bmp", PaletteBmp(2, 255, false),
         "a colour index of 255 lies outside its palette of 2 entries"},
        {"run-length 8-bit BMP of 2 entries with index 255", "palette1.bmp", PaletteBmp(2, 255, true),
         "a colour index of 255 lies outside its palette of 2 entries"},
        {"a BMP named for another decoder", "aaa_evil.wal", bmp, "not an image type"},
        {"a BMP named as a cursor", "evil.cur", bmp, "not an image type"},
        {"a BMP named as an icon", "evil.ico", bmp, "not an image type"},
        {"a BMP named as a JNG", "evil.jng", bmp, "not an image type"},
        {"a BMP named as an MNG", "evil.mng", bmp, "not an image type"},
        {"a BMP named as a TGA", "evil.tga", bmp, "TGA image type"},
        {"run-length BMP of 318 bytes claiming 8192 x 8192", "caust0.bmp",
         With<int32_t>(With<int32_t>(PaletteBmp(2, 1, true), 18, 8192), 22, 8192),
         "a run-length BMP of 318 bytes can't hold 67108864 pixels"},
        {"8-bit BMP claiming 256 entries with room for 2", "short.bmp",
         With<uint32_t>(PaletteBmp(2, 200, false), 46, 256), "a colour index of 200 lies outside its palette of 2"},
        {"run-length 8-bit BMP claiming 4294967295 palette entries", "entries.bmp",
         With<uint32_t>(PaletteBmp(2, 1, true), 46, 0xFFFFFFFFu), "can't use 4294967295 palette entries"},
        {"24-bit BMP claiming palette entries it does not store", "entries24.bmp", With<uint32_t>(bmp, 46, 1000000),
         "a BMP of 24 bits a pixel can't use 1000000 palette entries"},
    };
    g_platformLog.clear();
    os::SetLogSink([](const char* line) { g_platformLog.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/" + c.file;
        ASSERT_TRUE(SaveFile(path, c.bytes));
        CTextureSlot slot;
        testing::internal::CaptureStdout();
        EXPECT_NE(slot.CreateFromFile(path.c_str(), TEXTURE_FULL_MIP_CHAIN, 0), TEXTURE_CREATED);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(slot.Get(), nullptr);
        // Fatal, because back() on an empty log is undefined.
        ASSERT_FALSE(g_platformLog.empty());
        // The file names in the table all differ, so the last log line can match only if this case
        // wrote it; a line left by an earlier case has another path.
        EXPECT_NE(g_platformLog.back().find("'" + path + "' refused: "), std::string::npos) << g_platformLog.back();
        EXPECT_NE(g_platformLog.back().find(c.reason), std::string::npos) << g_platformLog.back();
    }
    // Intact files of each type still pass the check and make textures.
    const std::pair<std::string, std::vector<uint8_t>> good[] = {
        {"good.tga", rle},
        {"good.png", LibraryImage(dir + "/made.png", 300, 200)},
        {"good.jpg", LibraryImage(dir + "/made.jpg", 300, 200)},
        {"good.bmp", With<int32_t>(bmp, 22, -4)},
        {"palette.tga", PaletteTga(2, 1, false)},
        {"palette9.tga", PaletteTga(2, 1, true)},
        {"palette.bmp", PaletteBmp(2, 1, false)},
        {"palette1.bmp", PaletteBmp(2, 1, true)},
    };
    // These are the accepted counterparts of the refused files: index 1 is the highest that a
    // palette of 2 allows, and a BMP height of -4 is a top-down picture that uses fewer rows than
    // the file stores.
    for (const auto& [file, bytes] : good) {
        SCOPED_TRACE(file);
        const std::string path = dir + "/" + file;
        ASSERT_TRUE(SaveFile(path, bytes));
        gfx::ImageHeaderCheck check;
        // Calls the check directly first, so that a failure shows its reason; the texture creation
        // below then proves that the decoder takes the file as well.
        EXPECT_TRUE(gfx::CheckImageFile(path.c_str(), &check)) << check.reason;
        CTextureSlot slot;
        EXPECT_EQ(slot.CreateFromFile(path.c_str(), 1, 0), TEXTURE_CREATED);
    }
    // Takes the sink out, so log lines of later tests don't collect in the global list.
    os::SetLogSink(nullptr);
}

TEST_F(HostileImagesTest, DecodedImagesStayWithinTheDevicesLargestTexture) {
    const std::string path = dir + "/wide.tga";
    ASSERT_TRUE(SaveFile(path, PaletteTga(2, 1, false)));  // 64 x 64
    // The device is a global, so its limits are saved before they are changed. Only EXPECT is used
    // from here on, so a failed check still reaches the line that restores them.
    const gfx::Caps saved = g_direct3d.m_caps;
    g_direct3d.m_caps.maxTextureWidth = g_direct3d.m_caps.maxTextureHeight = 32;
    // The counter is compared with its value at this point, because earlier tests in the same
    // process may already have added to it.
    const uint64_t before = DecodedImageBytes();
    CTextureSlot slot;
    EXPECT_NE(slot.CreateFromFile(path.c_str(), 1, 0), TEXTURE_CREATED);
    // An unchanged counter shows that the 64 x 64 file was turned away on its header, before any
    // memory went into its pixels.
    EXPECT_EQ(DecodedImageBytes(), before) << "nothing decoded";
    // A limit equal to the picture's sides must be enough, so the bound is inclusive.
    g_direct3d.m_caps.maxTextureWidth = g_direct3d.m_caps.maxTextureHeight = 64;
    EXPECT_EQ(slot.CreateFromFile(path.c_str(), 1, 0), TEXTURE_CREATED);
    // The file stores one byte a pixel, but the count is of decoded pixels at 4 bytes each: 64 *
    // 64 * 4 = 16384.
    EXPECT_EQ(DecodedImageBytes(), before + 64 * 64 * 4);
    g_direct3d.m_caps = saved;
}

}  // namespace
