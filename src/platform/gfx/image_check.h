// Checks an image file's header against the file before anything decodes it.
// Decoders allocate for the sides a header claims before reading a pixel, so a
// header that lies (sides beyond any texture, more pixels than the file holds
// or could expand to) is refused here, with a reason, and never reaches them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/types.h"

namespace gfx {

// No side of an image the game reads is longer than this.
constexpr int kLargestImageSide = 16384;
// Compressed images (run-length TGA and BMP, JPEG, PNG) claim at most this many
// pixels; files that store every pixel are bounded by their own length instead.
constexpr uint64_t kLargestCompressedImagePixels = uint64_t(8192) * 8192;

enum class ImageType : uint8_t { Unknown, Tga, Bmp, Jpeg, Png, Dds };

struct ImageHeaderCheck {
    ImageType type = ImageType::Unknown;
    int width = 0;
    int height = 0;
    char reason[160] = {};  // why the file was refused; empty when it passed
};

// The type the image readers pick for a path: by its extension, else by the
// file's first bytes (head). Unknown when neither names one of ours.
ImageType ImageTypeOf(const char* path, const uint8_t* head, size_t headLength);

// Checks the header at the start of a file. head: the file's first bytes (the
// whole header; for JPEG every segment before the frame header), fileLength:
// the whole file's length. False with out->reason set when the file is refused.
bool CheckImageHeader(ImageType type, const uint8_t* head, size_t headLength, uint64_t fileLength,
                      ImageHeaderCheck* out);

// Opens the file, checks it as above and logs a refusal with the file's name
// and the reason. True when the image may be decoded.
bool CheckImageFile(const char* path, ImageHeaderCheck* out = nullptr);

// The format a DDS pixel-format block (32 bytes) describes; Unknown when the
// game can't hold it.
Format DdsPixelFormatOf(const uint8_t* pixelFormat);

}  // namespace gfx
