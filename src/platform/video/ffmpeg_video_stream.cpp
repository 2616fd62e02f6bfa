// Movie decoding with libavformat, libavcodec and libswscale.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/os/log_sink.h"
#include "platform/video/picture_converter.h"
#include "platform/video/video_stream.h"

namespace video {

namespace {

constexpr int kMaxDimension = 8192;

// A worker thread decodes and converts one picture at a time into m_shared, a single slot that
// TakeFrame empties. The decoder fields belong to the worker from the end of Open until Close has
// joined it, which is why it uses them without the lock and why they are released only after the
// join. Open and Close must not run at the same time.
class FfmpegVideoStream : public VideoStream {
public:
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // here.
    ~FfmpegVideoStream() override { Close(); }

    bool Open(const char* path, Pacing pacing) override {
        Close();
        if (!OpenDecoder(path)) {
            ReleaseDecoder();
            // Close has already emptied the slot, so this flag makes Finished true at once and a
            // caller polling it doesn't wait for a movie that never started.
            std::lock_guard<std::mutex> hold(m_lock);
            m_workerDone = true;
            return false;
        }
        // No worker runs between Close and the thread's start, so these fields are reset without
        // the lock.
        m_pacing = pacing;
        m_stop = false;
        m_workerDone = false;
        m_hasNew = false;
        m_nextNumber = 0;
        m_worker = std::thread(&FfmpegVideoStream::Run, this);
        return true;
    }

    // Hands out each picture at most once; false means nothing new has come since the last take.
    // The notify lets a worker waiting for an empty slot go on.
    bool TakeFrame(Frame* out) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_hasNew) return false;
        *out = m_shared;
        m_hasNew = false;
        m_taken.notify_all();
        return true;
    }

    // The worker can end with its last picture still untaken, so the movie counts as finished only
    // once that one is taken too.
    bool Finished() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_workerDone && !m_hasNew;
    }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    void Close() override {
        if (m_worker.joinable()) {
            {
                // Set under the lock so that the worker can't miss the wake-up between testing
                // m_stop and going to sleep.
                std::lock_guard<std::mutex> hold(m_lock);
                m_stop = true;
            }
            m_taken.notify_all();
            m_worker.join();
        }
        ReleaseDecoder();
        std::lock_guard<std::mutex> hold(m_lock);
        m_hasNew = false;
        m_shared = Frame();
    }

private:
    // On failure, whatever was already made stays in the fields for Open to free through
    // ReleaseDecoder.
    bool OpenDecoder(const char* path) {
        if (!path || avformat_open_input(&m_format, path, nullptr, nullptr) < 0) {
            os::Log("video: can't open movie '%s'", path ? path : "(null)");
            return false;
        }
        if (avformat_find_stream_info(m_format, nullptr) < 0) {
            os::Log("video: '%s' holds no readable streams", path);
            return false;
        }
        const AVCodec* codec = nullptr;
        m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_streamIndex < 0 || !codec) {
            os::Log("video: '%s' holds no video stream we can decode", path);
            return false;
        }
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, m_format->streams[m_streamIndex]->codecpar) < 0 ||
            avcodec_open2(m_codec, codec, nullptr) < 0) {
            os::Log("video: the decoder for '%s' could not be opened", path);
            return false;
        }
        m_width = m_codec->width;
        m_height = m_codec->height;
        if (m_width <= 0 || m_height <= 0 || m_width > kMaxDimension || m_height > kMaxDimension) {
            os::Log("video: '%s' has an unusable picture size %dx%d", path, m_width, m_height);
            return false;
        }
        m_timeBase = av_q2d(m_format->streams[m_streamIndex]->time_base);
        m_packet = av_packet_alloc();
        m_picture = av_frame_alloc();
        if (!m_packet || !m_picture) return false;
        os::Log("video: playing '%s' (%dx%d, %s)", path, m_width, m_height, codec->name);
        return true;
    }

    void ReleaseDecoder() {
        m_converter.Release();
        av_frame_free(&m_picture);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        if (m_format) avformat_close_input(&m_format);
        m_streamIndex = -1;
    }

    // Pulls pictures until the decoder asks for input (EAGAIN), then reads one packet. At the end
    // of the file a null packet starts draining: the decoder gives up the pictures it held back,
    // then reports AVERROR_EOF.
    void Run() {
        auto start = std::chrono::steady_clock::now();
        bool draining = false;
        while (!Stopping()) {
            int got = avcodec_receive_frame(m_codec, m_picture);
            if (got == 0) {
                if (!Deliver(start)) break;
                continue;
            }
            if (got == AVERROR_EOF) break;
            if (got != AVERROR(EAGAIN)) {
                os::Log("video: decoding failed (%d)", got);
                break;
            }
            if (draining) break;
            int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                avcodec_send_packet(m_codec, nullptr);  // flush the pictures still held
                draining = true;
                continue;
            }
            // Packets of other streams, such as sound, are dropped; one the decoder refuses is
            // logged and decoding goes on.
            if (m_packet->stream_index == m_streamIndex && avcodec_send_packet(m_codec, m_packet) < 0) {
                os::Log("video: a damaged packet was skipped");
            }
            av_packet_unref(m_packet);
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_workerDone = true;
    }

    bool Stopping() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_stop;
    }

    // Converts the decoded picture and hands it over; false when stopping.
    bool Deliver(std::chrono::steady_clock::time_point start) {
        // Width() and Height() keep the size found at opening, so a picture that differs is
        // dropped without ending the movie.
        if (m_picture->width != m_width || m_picture->height != m_height) {
            os::Log("video: a picture of another size (%dx%d) was skipped", m_picture->width, m_picture->height);
            return true;
        }
        Frame frame;
        frame.width = m_width;
        frame.height = m_height;
        frame.pitch = RowPitch(m_width);
        frame.pixels.resize(size_t(frame.pitch) * m_height);
        if (!m_converter.Convert(m_picture, frame.pixels.data(), frame.pitch)) return false;

        std::unique_lock<std::mutex> hold(m_lock);
        // In real time a picture is due at its timestamp times the time base after the start:
        // 180000 at 1/90000 s is due 2 s in. A late one goes out at once, and an untaken one is
        // overwritten. Otherwise the worker waits for an empty slot, so none is lost. Both waits
        // let go of the lock and end early on stop.
        if (m_pacing == Pacing::kRealTime) {
            int64_t pts = m_picture->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE && m_timeBase > 0) {
                auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(double(pts) * m_timeBase));
                m_taken.wait_until(hold, due, [this] { return m_stop; });
            }
        } else {
            m_taken.wait(hold, [this] { return m_stop || !m_hasNew; });
        }
        if (m_stop) return false;
        // Counts pictures handed over, so a gap between two taken numbers shows how many were
        // overwritten.
        frame.number = m_nextNumber++;
        m_shared = std::move(frame);
        m_hasNew = true;
        return true;
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_picture = nullptr;
    PictureConverter m_converter;
    int m_streamIndex = -1;
    int m_width = 0;
    int m_height = 0;
    double m_timeBase = 0;
    Pacing m_pacing = Pacing::kRealTime;
    std::thread m_worker;

    // Shared with the worker, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_taken;
    bool m_stop = false;
    bool m_workerDone = false;
    bool m_hasNew = false;
    int64_t m_nextNumber = 0;
    Frame m_shared;
};

}  // namespace

std::unique_ptr<VideoStream> CreateVideoStream() { return std::make_unique<FfmpegVideoStream>(); }

}  // namespace video
