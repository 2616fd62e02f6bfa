/*
 * Compares what an image's header claims with what its bytes can hold, without decoding a pixel.
 * ReadCheckedImageFile loads a file, ImageTypeOf picks the format from its name or first bytes,
 * and CheckImageHeader passes the bytes to that format's checker. The checkers share one
 * ImageHeaderCheck: a failed test writes its reason there through Refuse and the false result
 * travels back up to be logged. Within a checker the order matters: lengths are tested before
 * fields are read, and sides are bounded before they are multiplied. Palette images go further,
 * since each stored colour index is compared with the palette's size unless the palette is full.
 */
#include "platform/gfx/image_check.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

namespace gfx {

namespace {

// Deflate turns one byte into at most 1032.
constexpr uint64_t kDeflateExpansion = 1032;
// A run-length TGA packet (a count byte and one pixel) stands for at most 128 pixels.
constexpr uint64_t kTgaPixelsPerPacket = 128;
// A run-length BMP run (a count byte and an index) stands for at most 255 pixels.
constexpr uint64_t kBmpPixelsPerRun = 255;
// A Huffman-coded JPEG spends at least one bit on each 8 x 8 block of each scan.
constexpr uint64_t kJpegPixelsPerByte = 64 * 8;

// Bytes are widened to uint32_t before the shift, so a high byte of 0xFF can't reach an int's sign
// bit. The bytes 0x34 0x12 read as 0x1234 here and as 0x3412 through Be16.
uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

bool Refuse(ImageHeaderCheck* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Always returns false, so that a check can end with it in one statement. The text is cut to the
// size of the reason buffer.
bool Refuse(ImageHeaderCheck* out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(out->reason, sizeof out->reason, fmt, ap);
    va_end(ap);
    return false;
}

// Sides within the largest image; the compressed pixel bound when asked.
bool CheckSides(ImageHeaderCheck* out, int64_t width, int64_t height, bool compressed) {
    // The sides arrive as 64-bit values, so a large unsigned 32-bit claim can't turn negative
    // before it is compared; they are narrowed to int only after both tests.
    if (width <= 0 || height <= 0)
        return Refuse(out, "its header claims %lld x %lld pixels", (long long)width, (long long)height);
    if (width > kLargestImageSide || height > kLargestImageSide)
        return Refuse(out, "its header claims %lld x %lld pixels, more than %d a side", (long long)width,
                      (long long)height, kLargestImageSide);
    out->width = int(width);
    out->height = int(height);
    // Both sides are bounded by now, so the product fits in 64 bits.
    if (compressed && uint64_t(width) * uint64_t(height) > kLargestCompressedImagePixels)
        return Refuse(out, "its header claims %lld x %lld pixels, more than %llu in all", (long long)width,
                      (long long)height, (unsigned long long)kLargestCompressedImagePixels);
    return true;
}

bool NeedBytes(ImageHeaderCheck* out, uint64_t needed, uint64_t fileLength) {
    if (needed <= fileLength) return true;
    return Refuse(out, "its header needs %llu bytes but the file holds %llu", (unsigned long long)needed,
                  (unsigned long long)fileLength);
}

// True means refused, the reverse of the other checks here. With no entries at all, every index is
// outside.
bool IndexOutside(ImageHeaderCheck* out, uint32_t index, uint32_t entries) {
    if (index < entries) return false;
    Refuse(out, "a colour index of %u lies outside its palette of %u entries", index, entries);
    return true;
}

// A palette image's indexes can only be checked with every byte at hand.
bool NeedWholeFile(ImageHeaderCheck* out, size_t length, uint64_t fileLength) {
    if (length >= fileLength) return true;
    return Refuse(out, "a palette image of %llu bytes is larger than can be checked", (unsigned long long)fileLength);
}

// Every index of a colour-mapped TGA (8 bits each, plain or run-length) within
// its colour map.
bool CheckTgaIndexes(const uint8_t* h, size_t length, uint64_t fileLength, uint64_t start, uint64_t pixels,
                     bool runLength, ImageHeaderCheck* out) {
    if (h[1] != 1) return Refuse(out, "a colour-mapped TGA has no colour map");
    if (h[16] != 8) return Refuse(out, "a colour-mapped TGA of %d bits an index is not read", h[16]);
    if (h[7] != 15 && h[7] != 16 && h[7] != 24 && h[7] != 32)
        return Refuse(out, "a TGA colour map of %d bits an entry is not read", h[7]);
    const uint32_t entries = Le16(h + 5);
    if (!NeedWholeFile(out, length, fileLength)) return false;
    // CheckTga has already found start + pixels within the file at one byte a pixel, and the whole
    // file is at hand, so this loop needs no bound of its own.
    if (!runLength) {
        for (uint64_t i = 0; i < pixels; ++i)
            if (IndexOutside(out, h[start + i], entries)) return false;
        return true;
    }
    uint64_t at = start, count = 0;
    while (count < pixels && at < length) {
        // The low seven bits hold the count less one and the top bit marks a run: 0x83 is four
        // pixels from one index byte, 0x03 is four pixels from four index bytes.
        const uint8_t packet = h[at++];
        const uint64_t n = (packet & 0x7F) + 1u;
        for (uint64_t k = 0; k < ((packet & 0x80) ? 1 : n) && at < length; ++k)
            if (IndexOutside(out, h[at++], entries)) return false;
        count += n;
    }
    return true;
}

// Every index of a BMP of 1, 4 or 8 bits a pixel within the palette the file
// really holds: the entries it declares, at most those stored before the pixels.
bool CheckBmpIndexes(const uint8_t* h, size_t length, uint64_t fileLength, uint32_t infoSize, uint32_t bits,
                     uint32_t compression, ImageHeaderCheck* out) {
    const uint64_t start = Le32(h + 10);
    const uint64_t entrySize = infoSize == 12 ? 3 : 4;
    const uint64_t paletteStart = 14 + uint64_t(infoSize);
    // With a 40-byte header and pixels from byte 118, 118 - 54 = 64 bytes are left, or 16 entries.
    // At 8 bits a pixel with no count declared, the three limits below are 256, 16 and 256, so
    // index 16 is refused. A start inside the headers gives 0 instead of wrapping.
    const uint64_t stored = start > paletteStart ? (start - paletteStart) / entrySize : 0;
    // A declared count of 0 stands for the full palette of the depth. The field's last byte is 49,
    // hence the length test.
    const uint32_t used = infoSize >= 40 && length >= 50 ? Le32(h + 46) : 0;
    const uint64_t full = uint64_t(1) << bits;
    const uint32_t entries = uint32_t(std::min({used ? uint64_t(used) : full, stored, full}));
    if (entries == full) return true;  // every index names an entry
    if (entries == 0) return Refuse(out, "the BMP's palette is empty");
    if (!NeedWholeFile(out, length, fileLength)) return false;
    const uint32_t mask = uint32_t(full - 1);
    if (compression == 0) {
        const uint64_t rowBytes = (uint64_t(out->width) * bits + 31) / 32 * 4;
        for (uint64_t y = 0; y < uint64_t(out->height); ++y) {
            const uint8_t* row = h + start + y * rowBytes;
            for (uint64_t x = 0; x < uint64_t(out->width); ++x) {
                const uint64_t bit = x * bits;
                // The leftmost pixel sits in the highest bits: at 4 bits a pixel, x = 1 gives bit
                // 4 and a shift of 0, the low half of byte 0.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
                if (IndexOutside(out, index, entries)) return false;
            }
        }
        return true;
    }
    // Run-length codes: (count, value) runs, and escapes 0 0 (end of line),
    // 0 1 (end of image), 0 2 dx dy (a move), 0 n (n indexes stored as they are).
    const bool four = compression == 2;
    uint64_t at = start;
    while (at + 1 < length) {
        const uint8_t count = h[at], value = h[at + 1];
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates between the two halves of its value, high half first, so a
            // run of one pixel doesn't use the low half.
            if (IndexOutside(out, four ? value >> 4 : value, entries)) return false;
            if (four && count > 1 && IndexOutside(out, value & 15u, entries)) return false;
            continue;
        }
        if (value == 1) break;
        if (value == 0) continue;
        if (value == 2) {
            at += 2;
            continue;
        }
        // Five 4-bit indexes take (5 + 1) / 2 = 3 bytes, and the rounding at the end of the loop
        // then moves on by 4.
        const uint64_t bytes = four ? (value + 1u) / 2 : value;
        for (uint64_t k = 0; k < value && at + (four ? k / 2 : k) < length; ++k) {
            const uint8_t byte = h[at + (four ? k / 2 : k)];
            const uint32_t index = four ? (k % 2 ? byte & 15u : uint32_t(byte >> 4)) : byte;
            if (IndexOutside(out, index, entries)) return false;
        }
        at += (bytes + 1) & ~uint64_t(1);  // absolute runs end on a 16-bit boundary
    }
    return true;
}

bool CheckTga(const uint8_t* h, size_t length, uint64_t fileLength, ImageHeaderCheck* out) {
    if (length < 18) return Refuse(out, "the TGA header is cut short");
    int type = h[2];
    bool runLength = type == 9 || type == 10 || type == 11;
    if (!runLength && type != 1 && type != 2 && type != 3) return Refuse(out, "TGA image type %d is not read", type);
    int depth = h[16];
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return Refuse(out, "a TGA of %d bits a pixel is not read", depth);
    if (!CheckSides(out, Le16(h + 12), Le16(h + 14), runLength)) return false;
    uint64_t pixelBytes = uint64_t(depth + 7) / 8;
    // A true-colour TGA may carry a colour map as well, so the map's bytes are counted whatever
    // the image type.
    uint64_t mapBytes = h[1] == 1 ? uint64_t(Le16(h + 5)) * ((h[7] + 7) / 8) : 0;
    uint64_t start = 18 + uint64_t(h[0]) + mapBytes;
    uint64_t pixels = uint64_t(out->width) * uint64_t(out->height);
    const bool mapped = type == 1 || type == 9;
    if (!runLength) {
        if (!NeedBytes(out, start + pixels * pixelBytes, fileLength)) return false;
        return !mapped || CheckTgaIndexes(h, length, fileLength, start, pixels, false, out);
    }
    // Makes sure that start is not past the end, so the subtraction below can't wrap.
    if (!NeedBytes(out, start, fileLength)) return false;
    // At 24 bits a pixel, 4000 bytes of data hold at most 4000 / 4 = 1000 packets, and so at most
    // 128000 pixels.
    uint64_t most = (fileLength - start) / (1 + pixelBytes) * kTgaPixelsPerPacket;
    if (pixels > most)
        return Refuse(out, "a run-length TGA of %llu bytes can't hold %llu pixels", (unsigned long long)fileLength,
                      (unsigned long long)pixels);
    return !mapped || CheckTgaIndexes(h, length, fileLength, start, pixels, true, out);
}

bool CheckBmp(const uint8_t* h, size_t length, uint64_t fileLength, ImageHeaderCheck* out) {
    if (length < 26 || h[0] != 'B' || h[1] != 'M') return Refuse(out, "the BMP header is cut short or not a BMP's");
    uint64_t start = Le32(h + 10);
    uint32_t infoSize = Le32(h + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (infoSize == 12) {
        width = Le16(h + 18);
        height = Le16(h + 20);
        bits = Le16(h + 24);
    } else if (infoSize >= 40 && length >= 54) {
        // The cast to int32_t brings back the sign, so that CheckSides refuses a negative width.
        width = int32_t(Le32(h + 18));
        height = int32_t(Le32(h + 22));  // negative: rows stored top-down
        bits = Le16(h + 28);
        compression = Le32(h + 30);
    } else {
        return Refuse(out, "a BMP information header of %u bytes is not read", infoSize);
    }
    // Negated in 64 bits, where even -2147483648 has a positive counterpart.
    if (height < 0) height = -height;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(out, "a BMP of %u bits a pixel is not read", bits);
    // Run-length rows may end early, so their length says nothing about the sides.
    bool runLength = compression == 1 || compression == 2;
    if (!runLength && compression != 0 && compression != 3)
        return Refuse(out, "BMP compression %u is not read", compression);
    // Run-length codes exist for 8 bits a pixel (kind 1) and 4 (kind 2) only.
    if (runLength && bits != (compression == 1 ? 8u : 4u))
        return Refuse(out, "BMP run-length coding %u is not read at %u bits a pixel", compression, bits);
    if (compression == 3 && bits != 16 && bits != 32)
        return Refuse(out, "BMP bit fields are not read at %u bits a pixel", bits);
    if (!CheckSides(out, width, height, runLength)) return false;
    // The image library allocates the palette the header declares before it
    // reads a pixel: more entries than the pixels can name (or, above 8 bits a
    // pixel, than the file stores) are refused.
    const uint32_t used = infoSize >= 40 && length >= 50 ? Le32(h + 46) : 0;
    const uint64_t paletteStart = 14 + uint64_t(infoSize), entrySize = infoSize == 12 ? 3 : 4;
    const uint64_t storedEntries = start > paletteStart ? (start - paletteStart) / entrySize : 0;
    if (used > (bits <= 8 ? uint64_t(1) << bits : storedEntries))
        return Refuse(out, "a BMP of %u bits a pixel can't use %u palette entries", bits, used);
    if (runLength) {
        // The image library takes the coded data's size from the header: it must lie in the file.
        const uint64_t coded = length >= 38 ? Le32(h + 34) : 0;
        // Must come before the subtractions below, which would wrap for a start past the end.
        if (!NeedBytes(out, start, fileLength)) return false;
        if (coded > fileLength - start)
            return Refuse(out, "the BMP's run-length data of %llu bytes is longer than the file",
                          static_cast<unsigned long long>(coded));
        // Two bytes code at most 255 pixels; an image that leaves pixels out
        // with moves or an early end is not read.
        const uint64_t most = (fileLength - start) / 2 * kBmpPixelsPerRun;
        if (uint64_t(out->width) * uint64_t(out->height) > most)
            return Refuse(out, "a run-length BMP of %llu bytes can't hold %llu pixels", (unsigned long long)fileLength,
                          (unsigned long long)(uint64_t(out->width) * uint64_t(out->height)));
        return CheckBmpIndexes(h, length, fileLength, infoSize, bits, compression, out);
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
    // bytes.
    uint64_t rowBytes = (uint64_t(out->width) * bits + 31) / 32 * 4;
    if (!NeedBytes(out, start + rowBytes * uint64_t(out->height), fileLength)) return false;
    return bits > 8 || CheckBmpIndexes(h, length, fileLength, infoSize, bits, compression, out);
}

// C4, C8 and CC lie in the range of the frame markers but start no frame: C4 holds Huffman tables,
// C8 is reserved and CC sets up arithmetic coding.
bool IsJpegFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from segment to segment until it meets a frame header, which gives the sides. Each pass
// either returns or moves forward by at least two bytes, so the loop ends; a segment length that
// leads past the bytes at hand is caught at the start of the next pass.
bool CheckJpeg(const uint8_t* h, size_t length, uint64_t fileLength, ImageHeaderCheck* out) {
    if (length < 4 || h[0] != 0xFF || h[1] != 0xD8) return Refuse(out, "not a JPEG file");
    size_t at = 2;
    for (;;) {
        while (at < length && h[at] == 0xFF && at + 1 < length && h[at + 1] == 0xFF) ++at;  // fill bytes
        if (at + 4 > length || h[at] != 0xFF)
            return Refuse(out, "no JPEG frame header within its first %zu bytes", length);
        uint8_t marker = h[at + 1];
        // These have no length field; reading one would take the bytes of whatever follows for a
        // length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a segment
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return Refuse(out, "the JPEG's data starts before its frame header");
        size_t segment = Be16(h + at + 2);
        // The length counts its own two bytes, so a smaller value can't be right. A length of 16
        // moves on by 18, marker included.
        if (segment < 2) return Refuse(out, "a JPEG segment claims %zu bytes", segment);
        if (IsJpegFrame(marker)) {
            if (at + 9 > length || segment < 7) return Refuse(out, "the JPEG frame header is cut short");
            // The height is stored before the width. A height of 0, which JPEG allows when the
            // line count follows the first scan, is refused by CheckSides.
            if (!CheckSides(out, Be16(h + at + 7), Be16(h + at + 5), true)) return false;
            // Arithmetic coding (frames C9..CF) has no such floor per block.
            bool huffman = marker < 0xC8;
            uint64_t pixels = uint64_t(out->width) * uint64_t(out->height);
            if (huffman && pixels > fileLength * kJpegPixelsPerByte)
                return Refuse(out, "a JPEG of %llu bytes can't hold %llu pixels", (unsigned long long)fileLength,
                              (unsigned long long)pixels);
            return true;
        }
        at += 2 + segment;
    }
}

bool CheckPng(const uint8_t* h, size_t length, uint64_t fileLength, ImageHeaderCheck* out) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8 of the signature and the 25 of the whole IHDR chunk: length, type, 13
    // data bytes and checksum.
    if (length < 33 || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return Refuse(out, "the PNG header is cut short or not a PNG's");
    int64_t width = Be32(h + 16), height = Be32(h + 20);
    int depth = h[24], colour = h[25];
    // Samples per pixel by colour type. 0 marks a type PNG doesn't define; a palette image has one
    // index a pixel.
    int channels = colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
    bool depthFits =
        depth == 8 || (depth == 16 && colour != 3) || ((depth == 1 || depth == 2 || depth == 4) && channels == 1);
    if (channels == 0 || !depthFits)
        return Refuse(out, "a PNG of colour type %d and depth %d is not read", colour, depth);
    if (!CheckSides(out, width, height, true)) return false;
    // Each row is a filter byte and its packed samples, all deflated.
    uint64_t rowBytes = 1 + (uint64_t(out->width) * uint64_t(channels) * uint64_t(depth) + 7) / 8;
    uint64_t inflated = rowBytes * uint64_t(out->height);
    // A 100 x 10 RGB image of depth 8 has rows of 1 + 300 bytes, 3010 in all. Two deflated bytes
    // could give only 2064 and three give 3096, so this bound asks for at least three.
    if (inflated > fileLength * kDeflateExpansion)
        return Refuse(out, "a PNG of %llu bytes can't inflate to %llu bytes", (unsigned long long)fileLength,
                      (unsigned long long)inflated);
    return true;
}

bool CheckDds(const uint8_t* bytes, size_t length, uint64_t fileLength, ImageHeaderCheck* out) {
    if (length < 128 || std::memcmp(bytes, "DDS ", 4) != 0 || Le32(bytes + 4) != 124)
        return Refuse(out, "the DDS header is cut short or not a DDS's");
    const uint8_t* h = bytes + 4;
    Format format = DdsPixelFormatOf(h + 72);
    if (format == Format::Unknown) return Refuse(out, "the DDS pixel format is not one the game holds");
    if (!CheckSides(out, int64_t(Le32(h + 12)), int64_t(Le32(h + 8)), false)) return false;
    // A level count of 0 means just the top image.
    uint32_t levels = Le32(h + 24) ? Le32(h + 24) : 1;
    // Counts the halvings until both sides reach 0: 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1, so it
    // has at most four levels.
    uint32_t maxLevels = 1;
    while ((out->width >> maxLevels) > 0 || (out->height >> maxLevels) > 0) ++maxLevels;
    if (levels > maxLevels) return Refuse(out, "the DDS claims %u levels of at most %u", levels, maxLevels);
    uint32_t caps2 = Le32(h + 108);
    bool cube = (caps2 & 0x200) != 0;
    // All six face bits must be set, since the size below counts six faces for a cube.
    if (cube && ((caps2 & 0xFC00) != 0xFC00 || out->width != out->height))
        return Refuse(out, "the DDS cube map lacks faces or is not square");
    uint64_t needed = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        int w = std::max(1, out->width >> l), hh = std::max(1, out->height >> l);
        needed += uint64_t(FormatPitch(format, w)) * uint64_t(FormatRows(format, hh));
    }
    return NeedBytes(out, 128 + needed * (cube ? 6 : 1), fileLength);
}

// Ignores case, so .TGA matches .tga. The length test comes first because a shorter path would put
// the compared tail before the string's start.
bool HasExtension(const char* path, const char* extension) {
    size_t length = std::strlen(path), extensionLength = std::strlen(extension);
    return length >= extensionLength && strcasecmp(path + length - extensionLength, extension) == 0;
}

const char* TypeName(ImageType type) {
    switch (type) {
        case ImageType::Tga:
            return "TGA";
        case ImageType::Bmp:
            return "BMP";
        case ImageType::Jpeg:
            return "JPEG";
        case ImageType::Png:
            return "PNG";
        case ImageType::Dds:
            return "DDS";
        case ImageType::Unknown:
            break;
    }
    return "image";
}

}  // namespace

Format DdsPixelFormatOf(const uint8_t* pf) {
    uint32_t flags = Le32(pf + 4), fourCC = Le32(pf + 8), bits = Le32(pf + 12);
    uint32_t r = Le32(pf + 16), g = Le32(pf + 20), b = Le32(pf + 24), a = Le32(pf + 28);
    // With this flag set the code decides alone and the masks are not looked at. The DXT codes are
    // compared as Le32 reads them, with the first letter in the lowest byte.
    if (flags & 0x4) {
        switch (fourCC) {
            case 0x31545844:
                return Format::DXT1;
            case 0x33545844:
                return Format::DXT3;
            case 0x35545844:
                return Format::DXT5;
            case 111:
                return Format::R16F;
            case 112:
                return Format::G16R16F;
            case 113:
                return Format::A16B16G16R16F;
            case 114:
                return Format::R32F;
            case 116:
                return Format::A32B32G32R32F;
            default:
                return Format::Unknown;
        }
    }
    // Only this order of red, green and blue is taken at 32 bits; another one ends as Unknown.
    // Alpha counts only with both its flag and its full mask, otherwise the fourth byte is treated
    // as unused.
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
        return (flags & 0x1) && a == 0xFF000000 ? Format::A8R8G8B8 : Format::X8R8G8B8;
    if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return Format::R5G6B5;
    if (bits == 8 && (flags & 0x20000) && r == 0xFF) return Format::L8;
    if (bits == 8 && (flags & 0x2) && a == 0xFF) return Format::A8;
    return Format::Unknown;
}

// A known extension decides without a look at the content, so a JPEG named .png is taken as PNG
// and then refused by CheckPng. Any other extension is Unknown at once. Only a null path or a name
// without a dot is judged by its first bytes, and TGA, which has no signature at its start, is
// never found that way.
ImageType ImageTypeOf(const char* path, const uint8_t* head, size_t headLength) {
    if (path) {
        if (HasExtension(path, ".tga")) return ImageType::Tga;
        if (HasExtension(path, ".bmp")) return ImageType::Bmp;
        if (HasExtension(path, ".jpg") || HasExtension(path, ".jpeg") || HasExtension(path, ".jpe"))
            return ImageType::Jpeg;
        if (HasExtension(path, ".png")) return ImageType::Png;
        if (HasExtension(path, ".dds")) return ImageType::Dds;
        // Only the part from the last slash on counts: dir.d/pic has no extension.
        const char* slash = std::strrchr(path, '/');
        if (std::strchr(slash ? slash : path, '.')) return ImageType::Unknown;
    }
    if (headLength >= 2 && head[0] == 'B' && head[1] == 'M') return ImageType::Bmp;
    if (headLength >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageType::Jpeg;
    if (headLength >= 4 && head[0] == 0x89 && std::memcmp(head + 1, "PNG", 3) == 0) return ImageType::Png;
    if (headLength >= 4 && std::memcmp(head, "DDS ", 4) == 0) return ImageType::Dds;
    return ImageType::Unknown;
}

bool CheckImageHeader(ImageType type, const uint8_t* head, size_t headLength, uint64_t fileLength,
                      ImageHeaderCheck* out) {
    *out = ImageHeaderCheck{};
    out->type = type;
    // With a length of 0 each checker fails its first test before it reads a byte.
    if (!head) headLength = 0;
    headLength = size_t(std::min<uint64_t>(headLength, fileLength));
    switch (type) {
        case ImageType::Tga:
            return CheckTga(head, headLength, fileLength, out);
        case ImageType::Bmp:
            return CheckBmp(head, headLength, fileLength, out);
        case ImageType::Jpeg:
            return CheckJpeg(head, headLength, fileLength, out);
        case ImageType::Png:
            return CheckPng(head, headLength, fileLength, out);
        case ImageType::Dds:
            return CheckDds(head, headLength, fileLength, out);
        case ImageType::Unknown:
            break;
    }
    return Refuse(out, "not an image type the game reads");
}

// Reads the whole file and checks it, so the caller can decode the very bytes that were checked.
// On success the vector holds the file; on failure it is empty, the reason is in the result and a
// line is logged.
bool ReadCheckedImageFile(const char* path, std::vector<uint8_t>& bytes, ImageHeaderCheck* out) {
    ImageHeaderCheck local;
    // With no result asked for, a local one still carries the reason to the log.
    if (!out) out = &local;
    *out = ImageHeaderCheck{};
    bytes.clear();
    // Opened through the resolver: a regular file only, never a pipe.
    FILE* file = path ? os::OpenFile(path, "rb") : nullptr;
    if (!file) {
        Refuse(out, "it can't be opened as a file");
    } else {
        uint8_t chunk[65536];
        size_t n;
        bool tooLong = false;
        while (!tooLong && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // Tested before the chunk is added, so the vector never holds more than the limit.
            tooLong = bytes.size() + n > kLargestImageFileBytes;
            if (!tooLong) bytes.insert(bytes.end(), chunk, chunk + n);
        }
        std::fclose(file);
        if (tooLong) {
            Refuse(out, "it is longer than %llu bytes", (unsigned long long)kLargestImageFileBytes);
        } else if (CheckImageHeader(ImageTypeOf(path, bytes.data(), bytes.size()), bytes.data(), bytes.size(),
                                    bytes.size(), out)) {
            return true;
        }
    }
    bytes.clear();
    os::Log("gfx: %s '%s' refused: %s", TypeName(out->type), path ? path : "", out->reason);
    return false;
}

bool CheckImageFile(const char* path, ImageHeaderCheck* out) {
    std::vector<uint8_t> bytes;
    return ReadCheckedImageFile(path, bytes, out);
}

}  // namespace gfx
