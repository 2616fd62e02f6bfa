// Movies for these tests are encoded here with libavcodec (MPEG-1 video in an
// MPEG program stream, like the game's own movie file).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/video_stream.h"

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_video_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Writes `frames` pictures: the top half red, the bottom half blue, with
    // green rising from picture to picture.
    bool EncodeMovie(const std::string& path, int width, int height, int frames) {
        AVFormatContext* format = nullptr;
        if (avformat_alloc_output_context2(&format, nullptr, "mpeg", path.c_str()) < 0) return false;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
        AVStream* stream = avformat_new_stream(format, nullptr);
        AVCodecContext* encoder = avcodec_alloc_context3(codec);
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational{1, 25};
        encoder->framerate = AVRational{25, 1};
        encoder->gop_size = 1;
        encoder->bit_rate = 2000000;
        bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
                  avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
        ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
        ok = ok && avformat_write_header(format, nullptr) >= 0;
        AVFrame* picture = av_frame_alloc();
        picture->format = encoder->pix_fmt;
        picture->width = width;
        picture->height = height;
        ok = ok && av_frame_get_buffer(picture, 0) >= 0;
        AVPacket* packet = av_packet_alloc();
        for (int i = 0; ok && i <= frames; i++) {
            if (i < frames) {
                av_frame_make_writable(picture);
                for (int y = 0; y < height; y++) {
                    bool top = y < height / 2;
                    // BT.601 values of red (top) and blue (bottom) with a little green.
                    for (int x = 0; x < width; x++) picture->data[0][y * picture->linesize[0] + x] = top ? 81 : 41;
                }
                for (int y = 0; y < height / 2; y++) {
                    bool top = y < height / 4;
                    for (int x = 0; x < width / 2; x++) {
                        picture->data[1][y * picture->linesize[1] + x] = top ? 90 : 240;
                        picture->data[2][y * picture->linesize[2] + x] = top ? 240 : 110;
                    }
                }
                picture->pts = i;
            }
            ok = avcodec_send_frame(encoder, i < frames ? picture : nullptr) >= 0;
            while (ok && avcodec_receive_packet(encoder, packet) == 0) {
                av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
                packet->stream_index = stream->index;
                ok = av_interleaved_write_frame(format, packet) >= 0;
            }
        }
        ok = ok && av_write_trailer(format) >= 0;
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&encoder);
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
        return ok;
    }

    std::string dir;
};

TEST_F(VideoTest, EveryPictureOfAShortMovieArrivesBottomUpAndPadded) {
    std::string path = dir + "/testvid1.mpeg";
    ASSERT_TRUE(EncodeMovie(path, 50, 32, 6));
    std::unique_ptr<video::VideoStream> stream = video::CreateVideoStream();
    ASSERT_TRUE(stream->Open(path.c_str(), video::Pacing::kEveryFrame));
    EXPECT_EQ(stream->Width(), 50);
    EXPECT_EQ(stream->Height(), 32);
    std::vector<video::Frame> frames;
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
    ASSERT_TRUE(EncodeMovie(path, 32, 32, 10));
    std::unique_ptr<video::VideoStream> stream = video::CreateVideoStream();
    ASSERT_TRUE(stream->Open(path.c_str(), video::Pacing::kEveryFrame));
    video::Frame frame;
    while (!stream->TakeFrame(&frame)) {
    }
    stream->Close();  // the worker is blocked handing over the second picture
    EXPECT_TRUE(stream->Open(path.c_str(), video::Pacing::kRealTime));
    stream.reset();
}

TEST(VideoRowPitch, RowsArePaddedToFourBytes) {
    struct {
        int width, pitch;
    } cases[] = {{1, 4}, {4, 12}, {320, 960}, {321, 964}, {50, 152}};
    for (const auto& c : cases) EXPECT_EQ(video::RowPitch(c.width), c.pitch) << c.width;
}

}  // namespace
