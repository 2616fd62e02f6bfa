/*
 * Converts a decoded picture to packed blue-green-red and copies it out upside down. Convert
 * checks the sizes and the format, scales into a frame the object owns, then writes the caller's
 * rows from that frame. The scaler and the frame are kept between calls, so pictures of one size
 * and format reuse both.
 */
#include "platform/video/picture_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "platform/os/log_sink.h"

namespace video {

bool PictureConverter::Convert(const AVFrame* picture, uint8_t* dst, int pitch) {
    const int width = picture->width;
    const int height = picture->height;
    const int rowBytes = width * 3;
    // This also keeps the padding length passed to memset below from going negative.
    if (width <= 0 || height <= 0 || pitch < rowBytes) return false;
    // libswscale asserts on a format it has no description for: ask first.
    const AVPixelFormat format = AVPixelFormat(picture->format);
    if (format < 0 || !sws_isSupportedInput(format)) {
        os::Log("video: no conversion from the movie's pixel format");
        return false;
    }
    // The call returns the same context while the parameters match and otherwise frees it, so its
    // result must replace m_scaler, even when null.
    m_scaler = sws_getCachedContext(m_scaler, width, height, format, width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR,
                                    nullptr, nullptr, nullptr);
    if (!m_scaler) {
        os::Log("video: no conversion from the movie's pixel format");
        return false;
    }
    if (!m_converted || m_converted->width != width || m_converted->height != height) {
        av_frame_free(&m_converted);
        m_converted = av_frame_alloc();
        if (!m_converted) return false;
        m_converted->format = AV_PIX_FMT_BGR24;
        m_converted->width = width;
        m_converted->height = height;
        if (av_frame_get_buffer(m_converted, 0) < 0) {
            // Freeing also nulls the pointer, so the next call allocates again instead of using a
            // frame without a buffer.
            av_frame_free(&m_converted);
            os::Log("video: no memory for a %dx%d picture", width, height);
            return false;
        }
    }
    sws_scale(m_scaler, picture->data, picture->linesize, 0, height, m_converted->data, m_converted->linesize);
    for (int y = 0; y < height; y++) {
        // With a height of 480, source row 0 lands in row 479.
        uint8_t* row = dst + size_t(pitch) * (height - 1 - y);
        memcpy(row, m_converted->data[0] + size_t(m_converted->linesize[0]) * y, size_t(rowBytes));
        memset(row + rowBytes, 0, size_t(pitch - rowBytes));
    }
    return true;
}

void PictureConverter::Release() {
    if (m_scaler) sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_frame_free(&m_converted);
}

}  // namespace video
