extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "video/test_movie.h"

namespace {

// Luma and chroma (BT.601) of the two colours.
struct Yuv {
    uint8_t y, u, v;
};
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kBlue{41, 240, 110};

// Expects three planes with chroma halved both ways, and an even width and height. The colour
// changes at half of each plane's own rows: for a height of 32 that is luma row 16 and chroma row
// 8, the same place in the picture.
void PaintPicture(AVFrame* picture) {
    for (int plane = 0; plane < 3; plane++) {
        int rows = plane == 0 ? picture->height : picture->height / 2;
        int columns = plane == 0 ? picture->width : picture->width / 2;
        for (int y = 0; y < rows; y++) {
            const Yuv& colour = y < rows / 2 ? kRed : kBlue;
            uint8_t value = plane == 0 ? colour.y : plane == 1 ? colour.u : colour.v;
            for (int x = 0; x < columns; x++) picture->data[plane][y * picture->linesize[plane] + x] = value;
        }
    }
}

// Sends one picture (or the end, for null) and writes what the encoder gives back.
bool Encode(AVFormatContext* format, AVStream* stream, AVCodecContext* encoder, AVFrame* picture, AVPacket* packet) {
    // A null picture tells the encoder that no more will come, and the loop below then collects
    // what it still holds.
    if (avcodec_send_frame(encoder, picture) < 0) return false;
    // One picture may yield no packet or several. The loop ends when the encoder wants more input
    // or has been drained, and any other receive error ends it the same way, still returning true.
    while (avcodec_receive_packet(encoder, packet) == 0) {
        // Stamps leave the encoder in 1/25 s, but writing the header may have given the stream
        // another time base. On a 1/90000 clock, picture 1 becomes 3600.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
}

}  // namespace

bool WriteRedOverBlueMovie(const std::string& path, int width, int height, int frames) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mpeg", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVStream* stream = avformat_new_stream(format, nullptr);
    // Without an MPEG-1 encoder this stays null, which makes `ok` false. From here on failures
    // only clear `ok`, so that every path reaches the releases at the end.
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = stream && encoder && picture && packet;
    if (ok) {
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational{1, 25};
        encoder->framerate = AVRational{25, 1};
        // Makes each picture a key picture, decodable without its neighbours.
        encoder->gop_size = 1;
        encoder->bit_rate = 4000000;
        // The stream's parameters are copied after the encoder is opened, since opening may fill
        // some of them in, and before the header, which is written from them.
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    ok =
        ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    if (ok) {
        picture->format = encoder->pix_fmt;
        picture->width = width;
        picture->height = height;
        ok = av_frame_get_buffer(picture, 0) >= 0;
    }
    for (int i = 0; ok && i < frames; i++) {
        // The encoder may still hold a reference to the buffer of the picture sent before. This
        // gives the frame a buffer of its own in that case, so painting can't alter a picture
        // already handed over.
        ok = av_frame_make_writable(picture) >= 0;
        PaintPicture(picture);
        picture->pts = i;
        ok = ok && Encode(format, stream, encoder, picture, packet);
    }
    // The encoder is drained before the trailer, or its last packets would be missing from the
    // file. `ok` also keeps the trailer from being written when the header was not.
    ok = ok && Encode(format, stream, encoder, nullptr, packet) && av_write_trailer(format) >= 0;
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&encoder);
    // The file is closed before the context that holds its handle is freed. The handle is null
    // when opening failed or was not reached.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
