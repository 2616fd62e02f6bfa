/*
 * Checks how a decoded picture of 24-bit pixels gets into a texture: first the texture size and
 * the coordinates that cover the picture, then the copy into 32-bit or 16-bit texels. Pictures are
 * built with colours that follow from their position, so a shifted row or swapped channel shows up
 * as a wrong value. The last test feeds the copy sizes, pitches and pointers it has to refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/video/frame_texels.h"

namespace {

// A picture whose pixel (x, y) has blue x, green y and red x + y.
video::Frame Picture(int width, int height) {
    video::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pitch = video::RowPitch(width);
    frame.pixels.assign(size_t(frame.pitch) * height, 0xEE);  // padding stays 0xEE
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Rows are pitch bytes apart, not 3 * width. The colours wrap at 256, so x = 320 gives
            // blue 64.
            uint8_t* p = &frame.pixels[size_t(y) * frame.pitch + 3 * x];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
        }
    }
    return frame;
}

TEST(FrameTexels, PowerOfTwoTexturesHoldThePictureAndScaleTheCoordinates) {
    struct {
        int w, h;
        bool pow2;
        int tw, th;
        // The share of the texture that the picture covers: 320 / 512 = 0.625 and 240 / 256 =
        // 0.9375. A side that is already a power of two stays, and a side of 1 becomes 2.
        float u, v;
    } cases[] = {
        {320, 240, true, 512, 256, 0.625f, 0.9375f},
        {320, 240, false, 320, 240, 1, 1},
        {1, 1, true, 2, 2, 0.5f, 0.5f},
        {256, 256, true, 256, 256, 1, 1},
        {321, 17, true, 512, 32, 321 / 512.0f, 17 / 32.0f},
    };
    for (const auto& c : cases) {
        video::TextureFit fit = video::FitTexture(c.w, c.h, c.pow2);
        EXPECT_EQ(fit.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.th) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.maxU, c.u) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.maxV, c.v) << c.w << "x" << c.h;
    }
}

TEST(FrameTexels, OddWidthPicturesCopyEveryPixelIncludingTheLast) {
    video::Frame frame = Picture(321, 3);
    // 321 pixels take 963 bytes, and the row is padded to a multiple of four.
    ASSERT_EQ(frame.pitch, 964);
    std::vector<uint32_t> wide(512 * 4, 0);
    ASSERT_TRUE(video::CopyFrameToTexels(frame, video::TexelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(wide.data()),
                                         512 * 4, 512, 4));
    for (int y = 0; y < 3; y++) {
        for (int x : {0, 1, 319, 320}) {
            // Pixel (320, 2) has blue 64, green 2 and red 322 - 256 = 66, which gives 0xFF420240.
            uint32_t want = 0xFF000000u | (uint32_t(uint8_t(x + y)) << 16) | (uint32_t(y) << 8) | uint8_t(x);
            EXPECT_EQ(wide[size_t(y) * 512 + x], want) << x << "," << y;
        }
        EXPECT_EQ(wide[size_t(y) * 512 + 321], 0u) << "nothing past the picture";
    }
    EXPECT_EQ(wide[3 * 512], 0u) << "nothing below the picture";

    // The target is smaller than the picture, so the copy must stop at the target's edges.
    std::vector<uint16_t> narrow(2 * 2, 0);
    ASSERT_TRUE(video::CopyFrameToTexels(frame, video::TexelFormat::kA1R5G5B5,
                                         reinterpret_cast<uint8_t*>(narrow.data()), 2 * 2, 2, 2));
    // Pixel (1, 1): blue 1, green 1, red 2, each divided by 8.
    EXPECT_EQ(narrow[3], 0x8000);
    video::Frame bright = Picture(1, 1);
    bright.pixels[0] = 0xF8, bright.pixels[1] = 0x80, bright.pixels[2] = 0xFF;
    ASSERT_TRUE(video::CopyFrameToTexels(bright, video::TexelFormat::kA1R5G5B5,
                                         reinterpret_cast<uint8_t*>(narrow.data()), 4, 1, 1));
    // Five bits remain of each colour: 0xF8 and 0xFF both become 31 and 0x80 becomes 16. The top
    // bit is alpha, always set.
    EXPECT_EQ(narrow[0], 0x8000 | (31 << 10) | (16 << 5) | 31);
}

TEST(FrameTexels, UnusablePicturesOrTargetsAreRefused) {
    video::Frame good = Picture(4, 4);
    video::Frame shortPixels = good;
    // A 4 by 4 picture needs 12 bytes a row and 48 in all, so 10 bytes are too few, as is the
    // pitch of 5 below.
    shortPixels.pixels.resize(10);
    video::Frame badPitch = good;
    badPitch.pitch = 5;
    std::vector<uint8_t> texels(64 * 4, 0);
    struct {
        const video::Frame* frame;
        uint8_t* texels;
        int pitch, width, height;
    } cases[] = {
        {&shortPixels, texels.data(), 16, 4, 4},
        {&badPitch, texels.data(), 16, 4, 4},
        {&good, nullptr, 16, 4, 4},
        {&good, texels.data(), 15, 4, 4},
        {&good, texels.data(), 16, 0, 4},
        {&good, texels.data(), 16, 4, -1},
    };
    // Each case breaks one thing only. A target row of four 32-bit texels needs 16 bytes, so a
    // pitch of 15 is refused.
    for (const auto& c : cases)
        EXPECT_FALSE(
            video::CopyFrameToTexels(*c.frame, video::TexelFormat::kX8R8G8B8, c.texels, c.pitch, c.width, c.height));
}

}  // namespace
