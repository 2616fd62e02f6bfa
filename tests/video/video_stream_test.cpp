/*
 * Plays small generated movies through a video stream and checks the pictures that come out,
 * failed opens and the end of the worker. Each test writes its file into a fresh temporary
 * directory, opens it, and polls TakeFrame until a picture arrives or Finished says there are no
 * more. Open chooses the pacing: kEveryFrame makes the worker wait until a picture is taken, which
 * lets the tests count pictures exactly. Streams are ended both by Close and by destruction alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/video_stream.h"
#include "support/temp_dir.h"
#include "video/test_movie.h"

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("video"));
        dir = temp.Path();
    }
    TempDir temp;
    std::string dir;
};

TEST_F(VideoTest, EveryPictureOfAShortMovieArrivesBottomUpAndPadded) {
    std::string path = dir + "/testvid1.mpeg";
    ASSERT_TRUE(WriteRedOverBlueMovie(path, 50, 32, 6));
    std::unique_ptr<video::VideoStream> stream = video::CreateVideoStream();
    ASSERT_TRUE(stream->Open(path.c_str(), video::Pacing::kEveryFrame));
    EXPECT_EQ(stream->Width(), 50);
    EXPECT_EQ(stream->Height(), 32);
    std::vector<video::Frame> frames;
    // TakeFrame may give nothing while the worker is still decoding, so this polls. The count of
    // six below also requires that Finished stays false while a picture waits to be taken.
    while (!stream->Finished()) {
        video::Frame frame;
        if (stream->TakeFrame(&frame)) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < frames.size(); i++) {
        const video::Frame& f = frames[i];
        EXPECT_EQ(f.number, int64_t(i));
        EXPECT_EQ(f.pitch, 152);  // 150 bytes of pixels padded to a multiple of 4
        ASSERT_EQ(f.pixels.size(), size_t(152 * 32));
        // Byte 75 is where pixel 25 begins, the middle of the 50. Memory row 4 is the fifth from
        // the picture's bottom and row 28 the fourth from its top, both well away from the colour
        // change at 16.
        const uint8_t* bottom = &f.pixels[4 * f.pitch + 75];  // blue-green-red bytes of a pixel low in the picture
        const uint8_t* top = &f.pixels[28 * f.pitch + 75];
        EXPECT_GT(bottom[0], bottom[2] + 60) << "bottom rows come first and are blue";
        EXPECT_GT(top[2], top[0] + 60) << "top rows come last and are red";
    }
    stream->Close();
}

TEST_F(VideoTest, MissingOrBrokenMovieFailsToOpenAndCountsAsFinished) {
    std::string garbage = dir + "/garbage.mpeg";
    FILE* f = fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Gives the same bytes on each run. The multiplier is odd, so each block of 256 bytes holds
    // every value once.
    for (int i = 0; i < 4096; i++) fputc((i * 7919) & 0xFF, f);
    fclose(f);
    for (const std::string& path : {dir + "/missing.mpeg", garbage}) {
        std::unique_ptr<video::VideoStream> stream = video::CreateVideoStream();
        EXPECT_FALSE(stream->Open(path.c_str(), video::Pacing::kRealTime)) << path;
        EXPECT_TRUE(stream->Finished());
        video::Frame frame;
        EXPECT_FALSE(stream->TakeFrame(&frame));
    }
}

TEST_F(VideoTest, ClosingWhileTheWorkerWaitsEndsItCleanly) {
    std::string path = dir + "/movie.mpeg";
    ASSERT_TRUE(WriteRedOverBlueMovie(path, 32, 32, 10));
    std::unique_ptr<video::VideoStream> stream = video::CreateVideoStream();
    ASSERT_TRUE(stream->Open(path.c_str(), video::Pacing::kEveryFrame));
    video::Frame frame;
    // Spins until the first picture is out, so that the worker has gone on to the next one when
    // Close is called.
    while (!stream->TakeFrame(&frame)) {
    }
    stream->Close();  // the worker is blocked handing over the second picture
    // The same object must open again after Close. This time it is destroyed without a Close, so
    // the destructor has to end the worker.
    EXPECT_TRUE(stream->Open(path.c_str(), video::Pacing::kRealTime));
    stream.reset();
}

// 321 pixels take 963 bytes and are padded to 964, while 320 take 960 and need no padding.
TEST(VideoRowPitch, RowsArePaddedToFourBytes) {
    struct {
        int width, pitch;
    } cases[] = {{1, 4}, {4, 12}, {320, 960}, {321, 964}, {50, 152}};
    for (const auto& c : cases) EXPECT_EQ(video::RowPitch(c.width), c.pitch) << c.width;
}

}  // namespace
