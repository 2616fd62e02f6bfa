/*
 * Encodes in-memory ARGB images as TGA, BMP, DDS cube map or JPEG bytes. The TGA, BMP and DDS
 * builders bind a ByteWriter to the output vector, put the header first and then append the
 * pixels, so the order of the calls is the file layout. TGA and BMP walk the rows from the last to
 * the first because their headers declare a bottom-up picture, while DDS starts at the top. JPEG
 * goes through the DevIL library and its currently bound image instead. The save functions hand
 * the finished bytes to SaveFile.
 */
#include "contentgen/image_writers.h"

#include <IL/il.h>

#include "contentgen/byte_writer.h"
#include "contentgen/file_output.h"

namespace content {

namespace {

// The 18-byte header of a 32-bit TGA of the given image type, with eight alpha
// bits and its origin at the bottom left.
void PutTgaHeader(ByteWriter& w, const Image& image, uint8_t imageType) {
    w.Put<uint8_t>(0);  // no image id
    w.Put<uint8_t>(0);  // no colour map
    w.Put<uint8_t>(imageType);
    // The colour map specification, all zero because no map follows. The length is passed
    // separately as the text itself starts with a zero byte.
    w.PutBytes("\0\0\0\0\0", 5);
    w.Put<uint16_t>(0);
    w.Put<uint16_t>(0);
    w.Put<uint16_t>(static_cast<uint16_t>(image.width));
    w.Put<uint16_t>(static_cast<uint16_t>(image.height));
    w.Put<uint8_t>(32);
    // The low four bits hold the alpha depth. Bit 5 stays clear, which puts the origin at the
    // bottom, so the builders must write row height - 1 first.
    w.Put<uint8_t>(8);
}

// The file header and the 40-byte information header of an uncompressed,
// bottom-up BMP whose pixels start behind `paletteColours` palette entries,
// which the caller writes next.
void PutBmpHeaders(ByteWriter& w, const Image& image, uint16_t bitsPerPixel, uint32_t paletteColours,
                   uint32_t pixelBytes) {
    // A palette entry takes four bytes: with three colours the pixels start at 54 + 3 * 4 = 66,
    // without a palette at 54.
    const uint32_t pixelStart = static_cast<uint32_t>(kBmpHeaderSize) + paletteColours * 4;
    w.PutBytes("BM", 2);
    w.Put<uint32_t>(pixelStart + pixelBytes);
    w.Put<uint32_t>(0);
    w.Put<uint32_t>(pixelStart);
    w.Put<uint32_t>(40);
    w.Put<int32_t>(image.width);
    // A positive height declares bottom-up rows and has to agree with the callers' loops.
    w.Put<int32_t>(image.height);
    w.Put<uint16_t>(1);
    w.Put<uint16_t>(bitsPerPixel);
    w.Put<uint32_t>(0);  // no compression
    w.Put<uint32_t>(pixelBytes);
    w.Put<int32_t>(2835);
    w.Put<int32_t>(2835);
    w.Put<uint32_t>(paletteColours);
    w.Put<uint32_t>(0);
}

}  // namespace

std::vector<uint8_t> BuildTga(const Image& image) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    PutTgaHeader(w, image, 2);  // uncompressed true colour
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) w.Put<uint32_t>(image.At(x, y));  // B, G, R, A in memory
    return out;
}

std::vector<uint8_t> BuildRleTga(const Image& image) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    PutTgaHeader(w, image, 10);  // run-length encoded true colour
    // Packets never cross a row: a run of up to 128 equal pixels, or up to 128
    // pixels stored as they are.
    for (int y = image.height - 1; y >= 0; --y) {
        int x = 0;
        while (x < image.width) {
            // The run is measured first and stops at 128, since a packet byte has seven bits for
            // the count less one; the high bit marks a run.
            int run = 1;
            while (x + run < image.width && run < 128 && image.At(x + run, y) == image.At(x, y)) ++run;
            if (run > 1) {
                w.Put<uint8_t>(static_cast<uint8_t>(0x80 | (run - 1)));
                w.Put<uint32_t>(image.At(x, y));
                x += run;
                continue;
            }
            // Here the next pixel differs or the row has ended. Pixels are gathered until an equal
            // pair begins, which is left for a run packet: the row A B C C gives the byte 1 with A
            // and B, then 0x81 with a single C.
            int raw = 1;
            while (x + raw < image.width && raw < 128 &&
                   !(x + raw + 1 < image.width && image.At(x + raw, y) == image.At(x + raw + 1, y)))
                ++raw;
            w.Put<uint8_t>(static_cast<uint8_t>(raw - 1));
            for (int k = 0; k < raw; ++k) w.Put<uint32_t>(image.At(x + k, y));
            x += raw;
        }
    }
    return out;
}

std::vector<uint8_t> BuildBmp(const Image& image) {
    // Rounds the row up to a multiple of four: a width of 5 gives 15 + 3 = 18, masked to 16, so
    // one pad byte ends each row. The header's pixel size includes this padding.
    const uint32_t rowSize = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    PutBmpHeaders(w, image, 24, 0, rowSize * static_cast<uint32_t>(image.height));
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.At(x, y);
            w.Put<uint8_t>(c & 0xFF);
            w.Put<uint8_t>((c >> 8) & 0xFF);
            w.Put<uint8_t>((c >> 16) & 0xFF);
        }
        for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < rowSize; ++pad) w.Put<uint8_t>(0);
    }
    return out;
}

// Builds the palette in order of first appearance, by linear search, while turning each pixel into
// an index. The caller's buffer is cleared only after all colours have been counted, so a false
// result leaves it as it was.
bool BuildIndexedBmp(const Image& image, std::vector<uint8_t>& out) {
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices(image.argb.size());
    for (size_t i = 0; i < image.argb.size(); ++i) {
        const uint32_t rgb = image.argb[i] & 0x00FFFFFFu;
        size_t k = 0;
        while (k < palette.size() && palette[k] != rgb) ++k;
        if (k == palette.size()) {
            // The 257th distinct colour fails here, which keeps k at 255 or below so that it fits
            // the index byte.
            if (palette.size() == 256) return false;
            palette.push_back(rgb);
        }
        indices[i] = static_cast<uint8_t>(k);
    }
    const uint32_t rowSize = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    out.clear();
    ByteWriter w(out);
    PutBmpHeaders(w, image, 8, static_cast<uint32_t>(palette.size()), rowSize * static_cast<uint32_t>(image.height));
    for (uint32_t rgb : palette) w.Put<uint32_t>(rgb);  // B, G, R and a zero byte in memory
    for (int y = image.height - 1; y >= 0; --y) {
        w.PutBytes(indices.data() + static_cast<size_t>(y) * image.width, static_cast<size_t>(image.width));
        for (uint32_t pad = static_cast<uint32_t>(image.width); pad < rowSize; ++pad) w.Put<uint8_t>(0);
    }
    return true;
}

// The first face's width sets the size of all six. The four magic bytes and the 124-byte header
// make up kDdsHeaderSize, and the faces follow one after another.
std::vector<uint8_t> BuildDdsCube(const Image faces[6]) {
    const int size = faces[0].width;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.PutBytes("DDS ", 4);
    w.Put<uint32_t>(124);                             // header size
    w.Put<uint32_t>(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    w.Put<uint32_t>(static_cast<uint32_t>(size));
    w.Put<uint32_t>(static_cast<uint32_t>(size));
    w.Put<uint32_t>(static_cast<uint32_t>(size) * 4);  // pitch
    w.Put<uint32_t>(0);                                // depth
    w.Put<uint32_t>(0);                                // mip levels
    for (int i = 0; i < 11; ++i) w.Put<uint32_t>(0);
    w.Put<uint32_t>(32);          // pixel format size
    w.Put<uint32_t>(0x1 | 0x40);  // alpha pixels, RGB
    w.Put<uint32_t>(0);           // no four-character code
    w.Put<uint32_t>(32);
    w.Put<uint32_t>(0x00FF0000u);
    w.Put<uint32_t>(0x0000FF00u);
    w.Put<uint32_t>(0x000000FFu);
    w.Put<uint32_t>(0xFF000000u);
    w.Put<uint32_t>(0x8 | 0x1000);    // complex, texture
    w.Put<uint32_t>(0x200 | 0xFC00);  // cube map with all six faces
    w.Put<uint32_t>(0);
    w.Put<uint32_t>(0);
    w.Put<uint32_t>(0);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // A smaller face is filled up with opaque black and a larger one is cut, so each
                // face takes exactly size * size * 4 bytes.
                bool inside = x < faces[f].width && y < faces[f].height;
                w.Put<uint32_t>(inside ? faces[f].At(x, y) : 0xFF000000u);
            }
    return out;
}

bool SaveTga(const std::string& path, const Image& image, std::string* error) {
    return SaveFile(path, BuildTga(image), error);
}

bool SaveBmp(const std::string& path, const Image& image, std::string* error) {
    return SaveFile(path, BuildBmp(image), error);
}

std::vector<uint8_t> BuildJpeg(const Image& image) {
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    std::vector<uint8_t> out;
    // Passing no data only allocates the bound image; the pixels are then written straight into
    // the library's memory.
    if (ilTexImage(ILuint(image.width), ILuint(image.height), 1, 4, IL_BGRA, IL_UNSIGNED_BYTE, nullptr)) {
        // The library keeps its rows in its own origin's order.
        const bool bottomFirst = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
        uint8_t* pixels = ilGetData();
        for (int y = 0; y < image.height; ++y) {
            const int row = bottomFirst ? image.height - 1 - y : y;
            for (int x = 0; x < image.width; ++x) {
                const uint32_t c = image.argb[size_t(y) * size_t(image.width) + size_t(x)];
                uint8_t* p = pixels + (size_t(row) * size_t(image.width) + size_t(x)) * 4;
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
                p[3] = uint8_t(c >> 24);
            }
        }
        ilSetInteger(IL_JPG_QUALITY, 90);
        // Converting comes after the pixels are filled in, because it replaces the four-byte BGRA
        // data that the loop above addresses. It also drops the alpha.
        if (ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
            // Four bytes per pixel plus 4096 leave room for the headers of even a tiny picture.
            // The buffer is then cut to the bytes written, so a save that returns 0 gives an empty
            // result.
            out.resize(size_t(image.width) * size_t(image.height) * 4 + 4096);
            const ILuint written = ilSaveL(IL_JPG, out.data(), ILuint(out.size()));
            out.resize(written);
        }
    }
    ilDeleteImages(1, &name);
    return out;
}

}  // namespace content
