// Checks an image file's header against the file before anything decodes it.
// Decoders allocate for the sides a header claims before reading a pixel, so a
// header that lies (sides beyond any texture, more pixels than the file holds
// or could expand to) is refused here, with a reason, and never reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The type of an image file: by the extension of its name; a name without an
// extension by the file's first bytes (head). Unknown for any other extension
// (an image library would pick an unchecked decoder by it) and for bytes of no
// type of ours.
ImageType ImageTypeOf(const char* path, const uint8_t* head, size_t headLength);

// Checks the header at the start of a file. head: the file's first bytes (the
// whole header; for JPEG every segment before the frame header), fileLength:
// the whole file's length. False with out->reason set when the file is refused.
bool CheckImageHeader(ImageType type, const uint8_t* head, size_t headLength, uint64_t fileLength,
                      ImageHeaderCheck* out);

// Opens the file, checks it as above and logs a refusal with the file's name
// and the reason. True when the image may be decoded.
bool CheckImageFile(const char* path, ImageHeaderCheck* out = nullptr);

// Reads the whole file (a regular file, at most kLargestImageFileBytes) and
// checks it as CheckImageFile does. `bytes` then hold exactly what was checked,
// for a decoder told the checked type (out->type).
constexpr uint64_t kLargestImageFileBytes = uint64_t(512) << 20;
bool ReadCheckedImageFile(const char* path, std::vector<uint8_t>& bytes, ImageHeaderCheck* out);

// The format a DDS pixel-format block (32 bytes) describes; Unknown when the
// game can't hold it.
Format DdsPixelFormatOf(const uint8_t* pixelFormat);

}  // namespace gfx
