/*
 * Sizes a texture for a movie picture and repacks the picture's packed 24-bit pixels into texels.
 * FitTexture gives the texture size and the covered share, and CopyFrameToTexels then fills that
 * covered corner from the first row on. Neither keeps state between calls.
 */
#include "platform/video/frame_texels.h"

#include <algorithm>
#include <cstring>

namespace video {

namespace {

int PowerOfTwoAtLeast(int size) {
    // Size 1 gives 2, 512 stays 512 and 640 gives 1024. The cap at 1 << 30 stops the shift before
    // it would overflow int.
    int power = 2;
    while (power < size && power < (1 << 30)) power <<= 1;
    return power;
}

}  // namespace

TextureFit FitTexture(int pictureWidth, int pictureHeight, bool powerOfTwo) {
    TextureFit fit{pictureWidth, pictureHeight, 1.0f, 1.0f};
    if (powerOfTwo && pictureWidth > 0 && pictureHeight > 0) {
        fit.width = PowerOfTwoAtLeast(pictureWidth);
        fit.height = PowerOfTwoAtLeast(pictureHeight);
        // A 640 × 480 picture in a 1024 × 512 texture covers 0.625 by 0.9375 of it.
        fit.maxU = float(pictureWidth) / float(fit.width);
        fit.maxV = float(pictureHeight) / float(fit.height);
    }
    return fit;
}

bool CopyFrameToTexels(const Frame& frame, TexelFormat format, uint8_t* texels, int pitch, int width, int height) {
    int texelBytes = format == TexelFormat::kX8R8G8B8 ? 4 : 2;
    if (!texels || width <= 0 || height <= 0 || pitch < width * texelBytes) return false;
    // The size_t product keeps the byte count from overflowing int.
    if (frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width * 3 ||
        frame.pixels.size() < size_t(frame.pitch) * size_t(frame.height))
        return false;
    int rows = std::min(frame.height, height), columns = std::min(frame.width, width);
    for (int y = 0; y < rows; y++) {
        const uint8_t* source = frame.pixels.data() + size_t(y) * frame.pitch;
        uint8_t* target = texels + size_t(y) * pitch;
        for (int x = 0; x < columns; x++) {
            uint8_t blue = source[3 * x], green = source[3 * x + 1], red = source[3 * x + 2];
            if (format == TexelFormat::kX8R8G8B8) {
                uint32_t texel = 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
                std::memcpy(target + 4 * x, &texel, 4);
            } else {
                // Each channel keeps its top five bits: pure red becomes 0x8000 | (31 << 10) =
                // 0xFC00.
                uint16_t texel = uint16_t(0x8000 | ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
                std::memcpy(target + 2 * x, &texel, 2);
            }
        }
    }
    return true;
}

}  // namespace video
