// The loading-screen logos and the gang symbol, as the game reads them: the
// logos through its texture loader with the GUI's colour key, the symbol
// through the gang-symbol conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/package_loaders.h"
#include "content_fixture.h"
#include "contentgen/emblems.h"
#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"
#include "devices/devil_interface.h"
#include "game/game_engine.h"
#include "render/texture_slot.h"

namespace {

using namespace content;

class MenuImagesTest : public DeviceFixture {
protected:
    // The texel at (x, y) of a loaded texture's top level, as ARGB.
    static uint32_t Texel(CTextureSlot& slot, int x, int y) {
        gfx::Texture* texture = slot.GetFlat();
        gfx::LockedRect locked{};
        // A failed lock returns a value with alpha 0xDE, which matches neither the keyed-out 0 nor
        // an opaque texel, so the caller's comparison fails instead of reading through a null
        // pointer.
        if (!texture || texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly) != gfx::kOk) return 0xDEADBEEF;
        // Rows are stepped by the pitch the lock reports, which may be larger than width * 4. The
        // read takes four bytes per texel.
        uint32_t texel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                            size_t(y) * size_t(locked.pitch) + size_t(x) * 4);
        texture->UnlockRect(0);
        return texel;
    }
};

TEST_F(MenuImagesTest, LogosAreSmallFullSizePicturesWhoseGroundIsKeyedOut) {
    const struct {
        const char* name;
        Image picture;
    } logos[] = {{"ring.bmp", BuildRingLogo()}, {"diamond.bmp", BuildDiamondLogo()}};
    for (const auto& logo : logos) {
        SCOPED_TRACE(logo.name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildIndexedBmp(logo.picture, bytes));
        EXPECT_EQ(Peek<uint16_t>(bytes, 28), 8) << "bits per pixel";
        EXPECT_LT(bytes.size(), 300u * 1024) << "a paletted picture, a third of a 24-bit one";
        ASSERT_TRUE(SaveFile(dir + "/" + logo.name, bytes));

        CTextureSlot slot;
        ASSERT_EQ(slot.CreateFromFile((dir + "/" + logo.name).c_str(), 1, TEXTURE_COLOUR_KEY_MAGENTA), TEXTURE_CREATED);
        gfx::SurfaceDesc desc{};
        slot.GetFlat()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.width, kLogoSize);
        EXPECT_EQ(desc.height, kLogoSize);
        // The key clears the whole texel, colour as well as alpha, so the comparison is with 0 and
        // not just with the top byte. Two opposite corners show that the ground is keyed at both
        // ends of the picture.
        EXPECT_EQ(Texel(slot, 0, 0), 0u) << "the magenta ground is transparent";
        EXPECT_EQ(Texel(slot, kLogoSize - 1, kLogoSize - 1), 0u);
        const uint32_t centre = Texel(slot, kLogoSize / 2, kLogoSize / 2);
        EXPECT_EQ(centre >> 24, 0xFFu) << "the emblem is opaque";
        // Comparing the full value also proves that the palette lookup and the channel order
        // survive the trip through the file.
        EXPECT_EQ(centre, logo.picture.At(kLogoSize / 2, kLogoSize / 2));
    }
    EXPECT_NE(BuildRingLogo().argb, BuildDiamondLogo().argb);
}

TEST_F(MenuImagesTest, RunLengthTgaGivesBackEveryTexel) {
    // Runs longer than a packet, runs that end at a row's end, lone pixels
    // between runs and a last pixel of its own.
    Image picture(300, 3, Argb(255, 10, 20, 30));
    // Marks stand at x = 0, 7, ... 294, with six equal texels between neighbours, so single texels
    // and short runs alternate. Their red wraps at 256 (x = 259 gives 3), and alpha 128 shows that
    // partial transparency is kept.
    for (int x = 0; x < 300; x += 7) picture.At(x, 1) = Argb(128, x & 0xFF, 0, 0);
    // The left half changes at each texel and holds no run at all. The right half is one run of
    // 150, more than the 128 texels a TGA packet can hold, so it needs at least two packets, for
    // example 128 + 22.
    for (int x = 0; x < 300; ++x) picture.At(x, 2) = x < 150 ? Argb(255, 0, 0, x & 0xFF) : Argb(0, 0, 0, 0);
    // Row 0 is thus 299 equal texels (128 + 128 + 43) followed by one that differs at the row's
    // end.
    picture.At(299, 0) = Argb(255, 1, 1, 1);
    const std::vector<uint8_t> bytes = BuildRleTga(picture);
    // Uncompressed, the texels alone take 300 * 3 * 4 = 3600 bytes.
    EXPECT_LT(bytes.size(), BuildTga(picture).size() / 2);
    ASSERT_TRUE(SaveFile(dir + "/rle.tga", bytes));
    CTextureSlot slot;
    ASSERT_EQ(slot.CreateFromFile((dir + "/rle.tga").c_str(), 1, 0), TEXTURE_CREATED);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) ASSERT_EQ(Texel(slot, x, y), picture.At(x, y)) << x << ", " << y;
}

TEST(IndexedBmpTest, PaletteHoldsEachColourOnceAndRefusesMoreThan256) {
    Image few(5, 3, Argb(255, 1, 2, 3));  // odd width: rows are padded to four bytes
    few.At(4, 0) = Argb(255, 200, 100, 50);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildIndexedBmp(few, bytes));
    EXPECT_EQ(Peek<uint32_t>(bytes, 46), 2u) << "colours in the palette";
    EXPECT_EQ(Peek<uint32_t>(bytes, 10), kBmpHeaderSize + 2 * 4) << "pixels follow the palette";
    // Two palette entries of 4 bytes each, then three rows of 5 index bytes padded to 8.
    EXPECT_EQ(bytes.size(), kBmpHeaderSize + 2 * 4 + 3 * 8);
    EXPECT_EQ(Peek<uint32_t>(bytes, 2), bytes.size());
    // The top row is stored last, after two rows of 8 bytes, and column 4 holds the second colour,
    // hence index 1.
    EXPECT_EQ(bytes[kBmpHeaderSize + 8 + 2 * 8 + 4], 1) << "top row, last pixel (rows stored bottom-up)";

    Image many(17, 17);
    // Red holds the low byte of i and green the rest, so all 289 colours differ: 0 gives (0, 0)
    // and 256 gives (0, 1). That is 33 more than a byte index can address.
    for (int i = 0; i < 17 * 17; ++i) many.argb[size_t(i)] = Argb(255, i & 0xFF, i >> 8, 0);
    EXPECT_FALSE(BuildIndexedBmp(many, bytes));
}

TEST_F(MenuImagesTest, GangSymbolConvertsToTheUploadSize) {
    const std::string game = dir + "/game";
    ASSERT_TRUE(SaveTga(game + "/data/gangsymbols/dollar.tga", BuildDollarSymbol()));
    const Image symbol = BuildDollarSymbol();
    EXPECT_EQ(symbol.At(0, 0) >> 24, 0u) << "transparent ground";
    EXPECT_EQ(symbol.At(kGangSymbolSize / 2, kGangSymbolSize / 2) >> 24, 0xFFu) << "the bar crosses the centre";

    const std::filesystem::path previous = std::filesystem::current_path();
    // The symbol was saved under game/data, and the conversion finds it and writes its cache
    // relative to the working directory. That directory belongs to the whole process, so it is put
    // back before the results are checked.
    std::filesystem::current_path(game);
    StartImageLibrary();
    auto devil = std::make_unique<CDevilInterface>();
    // Capturing keeps the conversion's console output out of the test log. Each capture has to be
    // ended by GetCapturedStdout before another can begin.
    testing::internal::CaptureStdout();
    devil->ConvertGangSymbol();
    testing::internal::GetCapturedStdout();
    std::filesystem::current_path(previous);
    EXPECT_EQ(devil->m_result, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(game + "/data/cache/gangsymbols/1.jpg"));
}

}  // namespace
