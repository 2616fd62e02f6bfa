// Turns decoded pictures into the 24-bit blue-green-red rows the video texture
// takes: bottom row first, each row padded to a multiple of 4 bytes.
//
// libswscale writes whole blocks of pixels and may run tens of bytes past the
// end of a row (and so past the end of a buffer sized to the picture), so it
// never writes into the caller's memory: it converts into a frame of its own,
// allocated with FFmpeg's alignment and padding, and only the picture's own
// bytes are copied out.
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace video {

class PictureConverter {
public:
    PictureConverter() = default;
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;
    ~PictureConverter() { Release(); }

    // Writes `picture` into `dst`: picture->height rows of `pitch` bytes
    // (at least picture->width × 3), the picture's bottom row first, the bytes
    // after each row's pixels zero. Nothing outside pitch × height bytes is
    // touched. False (logged) when the picture's pixel format can't be converted.
    bool Convert(const AVFrame* picture, uint8_t* dst, int pitch);

    // Frees the conversion state; Convert makes it again when needed.
    void Release();

private:
    SwsContext* m_scaler = nullptr;
    AVFrame* m_converted = nullptr;
};

}  // namespace video
