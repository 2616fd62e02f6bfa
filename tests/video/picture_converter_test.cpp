extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/video/picture_converter.h"
#include "platform/video/video_stream.h"

namespace {

// 0xAB is 171, between the black limit of 40 and the white limit of 200 and not zero, so a pixel
// or padding byte that the converter skips fails its check as surely as a guard byte that it
// overwrites.
constexpr uint8_t kGuard = 0xAB;
constexpr size_t kGuardBytes = 256;

// A picture whose upper half is black and lower half white (luma 16 / 235,
// neutral chroma), in `format`.
AVFrame* MakeBlackOverWhite(int width, int height, AVPixelFormat format) {
    // The caller owns the returned frame and must release it with av_frame_free. Null means that
    // its planes could not be allocated.
    AVFrame* picture = av_frame_alloc();
    picture->format = format;
    picture->width = width;
    picture->height = height;
    // Format and size must be set first, because the plane sizes are worked out from them. The
    // rows may come back longer than the picture is wide, so the code below steps by linesize and
    // not by width.
    if (av_frame_get_buffer(picture, 0) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    // 4:2:0 halves the chroma in both directions, 4:2:2 across only and 4:4:4 in neither. A format
    // other than these three would be filled as if it were 4:2:2.
    const int chromaShiftY = format == AV_PIX_FMT_YUV420P ? 1 : 0;
    const int chromaShiftX = format == AV_PIX_FMT_YUV444P ? 0 : 1;
    for (int y = 0; y < height; y++)
        memset(picture->data[0] + picture->linesize[0] * y, y < height / 2 ? 16 : 235, size_t(width));
    for (int plane = 1; plane < 3; plane++) {
        // Rounds up, so that the last row and column of an odd size have chroma too: a 3x3 picture
        // in 4:2:0 gives (3 + 2 - 1) >> 1 = 2 rows and 2 columns.
        int rows = (height + (1 << chromaShiftY) - 1) >> chromaShiftY;
        int columns = (width + (1 << chromaShiftX) - 1) >> chromaShiftX;
        for (int y = 0; y < rows; y++)
            memset(picture->data[plane] + picture->linesize[plane] * y, 128, size_t(columns));
    }
    return picture;
}

// Small and odd sizes are where the scaler's block writes run furthest past a
// row's end: a buffer sized exactly to the picture must keep every byte around
// it, hold the white rows first and zero each row's padding.
TEST(PictureConverterTest, WritesOnlyThePictureBottomUpForAwkwardSizes) {
    struct Case {
        int width, height;
        AVPixelFormat format;
    };
    const Case cases[] = {
        {1, 2, AV_PIX_FMT_YUV420P},  {2, 2, AV_PIX_FMT_YUV420P},  {7, 4, AV_PIX_FMT_YUV420P},
        {13, 6, AV_PIX_FMT_YUV420P}, {33, 2, AV_PIX_FMT_YUV420P}, {50, 32, AV_PIX_FMT_YUV420P},
        {3, 3, AV_PIX_FMT_YUV420P},  {6, 2, AV_PIX_FMT_YUV422P},  {5, 4, AV_PIX_FMT_YUV444P},
        {17, 3, AV_PIX_FMT_YUV422P},
    };
    // One converter serves the whole table, so each case also checks that nothing kept from the
    // previous size or format spoils the next picture.
    video::PictureConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << int(c.format));
        AVFrame* picture = MakeBlackOverWhite(c.width, c.height, c.format);
        ASSERT_NE(picture, nullptr);
        // A width of 7 needs 21 bytes, padded to a pitch of 24. With 4 rows the picture takes 96
        // bytes, and a guard zone lies on either side of them.
        const int pitch = video::RowPitch(c.width);
        const size_t size = size_t(pitch) * c.height;
        std::vector<uint8_t> buffer(kGuardBytes + size + kGuardBytes, kGuard);
        uint8_t* dst = buffer.data() + kGuardBytes;
        ASSERT_TRUE(converter.Convert(picture, dst, pitch));
        av_frame_free(&picture);

        size_t spoiled = 0;
        // One index walks both zones, the one before the picture and the one right after its last
        // row. Counting gives a single failure with the total instead of one for each byte.
        for (size_t i = 0; i < kGuardBytes; i++) spoiled += (buffer[i] != kGuard) + (dst[size + i] != kGuard);
        EXPECT_EQ(spoiled, 0u) << "bytes written outside the picture";
        for (int row = 0; row < c.height; row++) {
            // At height 3 the picture's row 0 is black and rows 1 and 2 are white, so memory rows
            // 0 and 1 must be white and row 2 black.
            const uint8_t* pixels = dst + size_t(pitch) * row;
            // Memory rows run bottom-up: the first half of them is the white lower half.
            const bool white = c.height - 1 - row >= c.height / 2;
            for (int x = 0; x < c.width * 3; x++) {
                if (white)
                    ASSERT_GT(pixels[x], 200) << "row " << row << " byte " << x;
                else
                    ASSERT_LT(pixels[x], 40) << "row " << row << " byte " << x;
            }
            // Each width in the table leaves some padding, from one byte (5 pixels fill 15 of 16)
            // to three (7 pixels fill 21 of 24), so this loop runs in every case.
            for (int x = c.width * 3; x < pitch; x++) ASSERT_EQ(pixels[x], 0) << "padding of row " << row;
        }
    }
}

TEST(PictureConverterTest, RefusesAPitchNarrowerThanTheRowOrAnUnknownFormat) {
    video::PictureConverter converter;
    AVFrame* picture = MakeBlackOverWhite(8, 2, AV_PIX_FMT_YUV420P);
    ASSERT_NE(picture, nullptr);
    std::vector<uint8_t> buffer(64, kGuard);
    // 8 pixels need 24 bytes, so 23 is one too few. The next call passes the full 24, which leaves
    // the format as its only reason to refuse.
    EXPECT_FALSE(converter.Convert(picture, buffer.data(), 23));
    picture->format = AV_PIX_FMT_NONE;
    EXPECT_FALSE(converter.Convert(picture, buffer.data(), 24));
    // A refusal has to come before the first write: the destination must be as it was after both
    // calls.
    for (uint8_t byte : buffer) ASSERT_EQ(byte, kGuard);
    av_frame_free(&picture);
}

}  // namespace
