// A movie decoded on a worker thread. Each decoded picture is converted to
// 24-bit blue-green-red pixels, rows stored bottom-up with each row padded to
// a multiple of 4 bytes, and put in one shared slot guarded by the stream's
// lock; the main thread takes the newest picture from there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace video {

struct Frame {
    int width = 0;
    int height = 0;
    int pitch = 0;                // bytes per row: width × 3 rounded up to a multiple of 4
    int64_t number = -1;          // 0 for the first picture of the movie
    std::vector<uint8_t> pixels;  // pitch × height bytes, bottom row first
};

enum class Pacing {
    kRealTime,    // pictures appear at their presentation times; late ones are replaced
    kEveryFrame,  // each picture waits until the previous one has been taken
};

class VideoStream {
public:
    virtual ~VideoStream() = default;
    // Opens the movie and starts the worker; false (logged) when the file is
    // missing or holds no decodable video.
    virtual bool Open(const char* path, Pacing pacing) = 0;
    // Copies out the newest picture if one arrived since the last take.
    virtual bool TakeFrame(Frame* out) = 0;
    // True once the worker has delivered the last picture (or failed) and it has been taken.
    virtual bool Finished() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Stops the worker and releases the movie; Open may be called again.
    virtual void Close() = 0;
};

std::unique_ptr<VideoStream> CreateVideoStream();

// Bytes per padded row of a 24-bit picture `width` pixels wide.
inline int RowPitch(int width) { return (width * 3 + 3) & ~3; }

}  // namespace video
