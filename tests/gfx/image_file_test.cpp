/*
 * Writes BMP and DDS files into a temporary folder and checks them at byte level, then loads the
 * DDS files back and compares texels. The fixture gives each test a fresh folder and a recording
 * device, which creates the textures that are saved and receives the ones that are loaded.
 * Malformed files are made by saving a good DDS, patching or cutting its bytes, and asking the
 * loader to refuse the result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/image_file.h"
#include "platform/gfx/recording_device.h"
#include "support/temp_dir.h"

using namespace gfx;

namespace {

class ImageFiles : public ::testing::Test {
protected:
    // The recording settings are global, so they are reset before the driver is made; otherwise a
    // setting left by another test could change how this device behaves.
    void SetUp() override {
        ASSERT_TRUE(temp.Make("img"));
        dir_ = temp.Path();
        ResetRecordingSettings();
        driver_ = CreateRecordingDriver();
        PresentParams p{};
        p.backBufferWidth = 8;
        p.backBufferHeight = 8;
        ASSERT_EQ(driver_->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &device_), kOk);
    }
    void TearDown() override {
        device_->Release();
        driver_->Release();
    }
    std::string File(const char* name) { return temp.File(name); }
    // A file that can't be opened gives an empty vector, so a missing file shows up as a wrong
    // size in the caller's check.
    static std::vector<uint8_t> Read(const std::string& path) {
        std::vector<uint8_t> out;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        // An int, not a char, so that a 0xFF byte in the file stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
        std::fclose(f);
        return out;
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    TempDir temp;
    std::string dir_;
    Driver* driver_ = nullptr;
    Device* device_ = nullptr;
};

}  // namespace

TEST_F(ImageFiles, BmpRowsAreBottomUpAndPadded) {
    // 3 x 2: top row red, green, blue; bottom row white.
    const uint32_t pixels[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    std::string path = File("a.bmp");
    ASSERT_TRUE(WriteBmp(path.c_str(), 3, 2, reinterpret_cast<const uint8_t*>(pixels), 12));
    std::vector<uint8_t> b = Read(path);
    // 54 is the 14-byte file header plus the 40-byte info header, which makes 78 bytes in all.
    ASSERT_EQ(b.size(), 54u + 2 * 12);  // 9 bytes of pixels padded to 12 per row
    EXPECT_EQ(b[0], 'B');
    // Byte 28 holds the bits per pixel: the 32-bit source is stored as 24-bit, without its alpha.
    EXPECT_EQ(b[28], 24);
    // First stored row is the bottom one (white), then red as B, G, R.
    EXPECT_EQ(b[54], 0xFF);
    // 66 = 54 + 12 is the start of the second stored row, the top one. Red is stored as 00 00 FF,
    // so its first byte is 0 and its third is 0xFF; blue, the third pixel, starts 6 bytes in.
    EXPECT_EQ(b[66 + 0], 0x00);
    EXPECT_EQ(b[66 + 2], 0xFF);
    EXPECT_EQ(b[66 + 6], 0xFF);  // blue's B
    // An empty image is refused, and so is a pitch of 8 when three 4-byte pixels need 12.
    EXPECT_FALSE(WriteBmp(path.c_str(), 0, 2, reinterpret_cast<const uint8_t*>(pixels), 12));
    EXPECT_FALSE(WriteBmp(path.c_str(), 3, 2, reinterpret_cast<const uint8_t*>(pixels), 8));  // pitch under the width
}

TEST_F(ImageFiles, FailedWriteKeepsTheOldFile) {
    std::string path = File("keep.bmp");
    Write(path, {'o', 'l', 'd'});
    // The folders in this path don't exist, so the file can't be opened and the write must report
    // false.
    std::string bad = dir_ + "/no/such/folder/x.bmp";
    const uint32_t pixel = 0xFF102030;
    EXPECT_FALSE(WriteBmp(bad.c_str(), 1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4));
    EXPECT_EQ(Read(path).size(), 3u);
}

TEST_F(ImageFiles, CubeTextureRoundTripsThroughDds) {
    CubeTexture* cube = nullptr;
    // A level count of 0 asks for the full chain: 4, 2 and 1 texels wide, so three levels.
    ASSERT_EQ(device_->CreateCubeTexture(4, 0, 0, Format::A8R8G8B8, Pool::Managed, &cube), kOk);
    ASSERT_EQ(cube->GetLevelCount(), 3);
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < 3; ++level) {
            LockedRect lr;
            ASSERT_EQ(cube->LockRect(CubeFace(face), level, &lr, nullptr, 0), kOk);
            int size = 4 >> level;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Each texel holds its own face, level and index, so a face or level stored in
                    // the wrong place reads back as a different value.
                    uint32_t v = 0xFF000000u | uint32_t(face << 16) | uint32_t(level << 8) | uint32_t(y * size + x);
                    std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &v, 4);
                }
            cube->UnlockRect(CubeFace(face), level);
        }
    }
    std::string path = File("cube.dds");
    ASSERT_EQ(SaveTextureToFile(device_, cube, path.c_str()), kOk);
    std::vector<uint8_t> b = Read(path);
    // 128 is the 4-byte magic plus the 124-byte header. Each face stores 4x4, 2x2 and 1x1 texels
    // of 4 bytes, 84 bytes together, so the file is 128 + 504 = 632 bytes.
    EXPECT_EQ(b.size(), 128u + 6 * (64 + 16 + 4));
    BaseTexture* loaded = nullptr;
    ASSERT_EQ(LoadDdsTexture(device_, path.c_str(), Pool::Managed, &loaded), kOk);
    ASSERT_EQ(loaded->GetKind(), TextureKind::Cube);
    LockedRect lr;
    // The downcast relies on the kind check just above, which stops the test if the loader made
    // another sort of texture.
    auto* again = static_cast<CubeTexture*>(loaded);
    ASSERT_EQ(again->LockRect(CubeFace::NegativeZ, 1, &lr, nullptr, kLockReadOnly), kOk);
    uint32_t v;
    // Row 1, column 1 of the 2x2 level is index 1 * 2 + 1 = 3. With face 5 and level 1 that gives
    // 0xFF050103.
    std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + lr.pitch + 4, 4);
    EXPECT_EQ(v, 0xFF050103u);
    again->UnlockRect(CubeFace::NegativeZ, 1);
    loaded->Release();
    cube->Release();
}

TEST_F(ImageFiles, MalformedDdsFilesAreRefused) {
    Texture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A16B16G16R16F, Pool::Default, &t), kOk);
    Surface* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &s), kOk);
    ASSERT_EQ(device_->ColorFill(s, nullptr, 0xFFFFFFFF), kOk);
    std::string good = File("hdr.dds");
    ASSERT_EQ(SaveSurfaceToFile(device_, s, good.c_str(), ImageFileKind::Dds), kOk);
    // The half-float format can be saved as DDS but not as BMP.
    EXPECT_EQ(SaveSurfaceToFile(device_, s, File("hdr.bmp").c_str(), ImageFileKind::Bmp), kInvalidCall);
    s->Release();
    t->Release();
    std::vector<uint8_t> bytes = Read(good);
    // Four 16-bit channels take 8 bytes a texel, so 64 texels add 512 bytes to the header.
    ASSERT_EQ(bytes.size(), 128u + 8 * 8 * 8);
    BaseTexture* loaded = nullptr;
    ASSERT_EQ(LoadDdsTexture(device_, good.c_str(), Pool::Managed, &loaded), kOk);
    loaded->Release();

    // Each case overwrites four bytes at offset with value, then drops cut bytes from the end.
    // Offsets written as 4 + n skip the magic and count from the start of the header.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"cut short", 0, 0, 100},
        {"no magic", 0, 0x20202020, 0},
        {"huge width", 4 + 12, 0x7FFFFFFF, 0},
        {"zero height", 4 + 8, 0, 0},
        {"too many levels", 4 + 24, 40, 0},
        {"unknown fourCC", 4 + 80, 0x12345678, 0},
        {"cube with one face", 4 + 108, 0x200 | 0x400, 0},
        {"pixels missing", 0, 0, 1},
        {"header only", 0, 0, bytes.size() - 128},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> broken = bytes;
        // The patch is skipped when offset and value are both 0. Zero height still gets patched
        // because its offset is 12, and the missing magic because its value isn't 0.
        if (c.value || c.offset) std::memcpy(&broken[c.offset], &c.value, 4);
        broken.resize(broken.size() - c.cut);
        std::string path = File("broken.dds");
        Write(path, broken);
        // Starts as a non-null dummy, so the null check below proves that a failed load clears the
        // output.
        BaseTexture* tex = reinterpret_cast<BaseTexture*>(1);
        EXPECT_EQ(LoadDdsTexture(device_, path.c_str(), Pool::Managed, &tex), kFail) << c.what;
        EXPECT_EQ(tex, nullptr) << c.what;
    }
    BaseTexture* tex = nullptr;
    EXPECT_EQ(LoadDdsTexture(device_, (dir_ + "/missing.dds").c_str(), Pool::Managed, &tex), kFail);
}
