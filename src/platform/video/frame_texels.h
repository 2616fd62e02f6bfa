// Movie pictures into texture memory: the texture size a picture needs and
// the copy of a picture's rows into 32-bit X8R8G8B8 or 16-bit A1R5G5B5 texels.
// Rows keep their bottom-up order; the quad's texture coordinates turn the
// picture upright.
#pragma once

#include <cstdint>

#include "platform/video/video_stream.h"

namespace video {

enum class TexelFormat { kX8R8G8B8, kA1R5G5B5 };

struct TextureFit {
    int width;  // texture size
    int height;
    float maxU;  // the share of the texture the picture covers
    float maxV;
};

// The picture's own size, or with `powerOfTwo` the smallest powers of two
// (from 2 upward) that hold it, with the part of the texture it covers.
TextureFit FitTexture(int pictureWidth, int pictureHeight, bool powerOfTwo);

// Copies the picture into texels of `format` at `texels` (rows `pitch` bytes
// apart, `width` × `height` texels); what doesn't fit is cut off. False when
// the picture or the target is unusable.
bool CopyFrameToTexels(const Frame& frame, TexelFormat format, uint8_t* texels, int pitch, int width, int height);

}  // namespace video
