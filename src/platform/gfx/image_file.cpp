/*
 * Moves images between files and the device's textures and surfaces. Both writers build the
 * complete file in memory and hand it to WriteWhole in one call, so a bad argument or missing
 * level is found before the disk is touched. The save functions get their pixels through
 * ReadSurface, which packs the rows as the writers expect. The loader takes level data in the
 * order the DDS writer puts it: the mip levels of one face from largest to smallest, then the next
 * face.
 */
#include "platform/gfx/image_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/image_check.h"
#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

namespace gfx {

namespace {

// The low byte goes first whatever the machine's own byte order: 0x1234 becomes 34 12. Bits above
// the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, so 54 is stored as 36 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Writes bytes to path through a temporary file renamed into place.
bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
    if (os::WriteWholeFile(path, bytes.data(), bytes.size())) return true;
    os::Log("gfx: writing '%s' failed", path ? path : "");
    return false;
}

// Appends the 32-byte pixel-format block that DdsPixelFormatOf reads back. A format without a case
// returns false before anything is appended.
bool DdsPixelFormat(Format f, std::vector<uint8_t>& out) {
    uint32_t flags = 0, fourCC = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
    switch (f) {
        case Format::A8R8G8B8:
            // The 0x40 goes with colour masks; the extra 0x1 says the alpha mask is in use too,
            // which is what separates this case from X8R8G8B8.
            flags = 0x41;
            bits = 32;
            r = 0xFF0000;
            g = 0xFF00;
            b = 0xFF;
            a = 0xFF000000;
            break;
        case Format::X8R8G8B8:
            flags = 0x40;
            bits = 32;
            r = 0xFF0000;
            g = 0xFF00;
            b = 0xFF;
            break;
        case Format::R5G6B5:
            flags = 0x40;
            bits = 16;
            r = 0xF800;
            g = 0x7E0;
            b = 0x1F;
            break;
        case Format::L8:
            flags = 0x20000;
            bits = 8;
            r = 0xFF;
            break;
        case Format::A8:
            flags = 0x2;
            bits = 8;
            a = 0xFF;
            break;
        case Format::DXT1:
            flags = 0x4;
            // Stored low byte first, this comes out as the letters D, X, T, 1.
            fourCC = 0x31545844;
            break;
        case Format::DXT3:
            flags = 0x4;
            fourCC = 0x33545844;
            break;
        case Format::DXT5:
            flags = 0x4;
            fourCC = 0x35545844;
            break;
        case Format::R16F:
            flags = 0x4;
            // Float formats put a plain number in the fourCC field instead of four letters; bit
            // count and masks stay 0.
            fourCC = 111;
            break;
        case Format::G16R16F:
            flags = 0x4;
            fourCC = 112;
            break;
        case Format::A16B16G16R16F:
            flags = 0x4;
            fourCC = 113;
            break;
        case Format::R32F:
            flags = 0x4;
            fourCC = 114;
            break;
        case Format::A32B32G32R32F:
            flags = 0x4;
            fourCC = 116;
            break;
        default:
            return false;
    }
    // The leading 32 is the block's own size: eight values of four bytes.
    for (uint32_t v : {32u, flags, fourCC, bits, r, g, b, a}) Put32(out, v);
    return true;
}

}  // namespace

// The new texture belongs to this function until the last level is copied, and *out is set after
// that, so a caller can't receive a half-filled one. Failure codes from the device are passed on
// unchanged.
int LoadDdsTexture(Device* device, const char* path, Pool pool, BaseTexture** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    if (!device || !path) return kInvalidCall;
    // The header is checked against the file first: sides, levels, faces and a
    // file long enough for all of them; the bytes checked are the bytes read.
    std::vector<uint8_t> bytes;
    ImageHeaderCheck read;
    if (!ReadCheckedImageFile(path, bytes, &read)) return kFail;
    if (read.type != ImageType::Dds) {
        os::Log("gfx: '%s' is not a DDS file", path);
        return kFail;
    }
    // Offsets from h skip the 4-byte file mark: the level count at h + 24 is at byte 28 of the
    // file.
    const uint8_t* h = &bytes[4];
    int width = read.width, height = read.height;
    uint32_t levels = 0, caps2 = 0;
    std::memcpy(&levels, h + 24, 4);
    std::memcpy(&caps2, h + 108, 4);
    // A file that gives no level count still holds its top level.
    if (levels == 0) levels = 1;
    Format format = DdsPixelFormatOf(h + 72);
    bool cube = (caps2 & 0x200) != 0;
    int faces = cube ? 6 : 1;
    BaseTexture* texture = nullptr;
    int r =
        cube
            ? device->CreateCubeTexture(width, int(levels), 0, format, pool, reinterpret_cast<CubeTexture**>(&texture))
            : device->CreateTexture(width, height, int(levels), 0, format, pool, reinterpret_cast<Texture**>(&texture));
    if (Failed(r)) return r;
    // Pixel data follows the 4-byte mark and the 124-byte header.
    size_t at = 128;
    for (int face = 0; face < faces; ++face) {
        for (uint32_t l = 0; l < levels; ++l) {
            // Sides halve per level but stop at 1: an 8x2 image goes 8x2, 4x1, 2x1, 1x1.
            int w = std::max(1, width >> l), hh = std::max(1, height >> l);
            size_t size = size_t(FormatPitch(format, w)) * FormatRows(format, hh);
            LockedRect lr;
            r = cube ? static_cast<CubeTexture*>(texture)->LockRect(CubeFace(face), int(l), &lr, nullptr, 0)
                     : static_cast<Texture*>(texture)->LockRect(int(l), &lr, nullptr, 0);
            if (Failed(r)) {
                texture->Release();
                return r;
            }
            // One copy takes the entire level, which relies on the locked rows lying FormatPitch
            // bytes apart, as they do in the file.
            std::memcpy(lr.bits, &bytes[at], size);
            if (cube)
                static_cast<CubeTexture*>(texture)->UnlockRect(CubeFace(face), int(l));
            else
                static_cast<Texture*>(texture)->UnlockRect(int(l));
            at += size;
        }
    }
    *out = texture;
    return kOk;
}

bool WriteBmp(const char* path, int width, int height, const uint8_t* pixels, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || width > 32768 || height > 32768 || pitch < width * 4) return false;
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
    uint32_t imageSize = row * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    // Pixels start after the 14-byte file header and the 40-byte header that comes next.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));  // positive: rows stored bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = pixels + size_t(y) * size_t(pitch);
        // B, G and R are already in BMP order; the fourth byte, alpha, is left out.
        for (int x = 0; x < width; ++x) {
            out.push_back(src[x * 4 + 0]);
            out.push_back(src[x * 4 + 1]);
            out.push_back(src[x * 4 + 2]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < row; ++pad) out.push_back(0);
    }
    return WriteWhole(path, out);
}

bool WriteDds(const char* path, Format format, int width, int height, int levels, int faces,
              const uint8_t* const* levelData) {
    if (!levelData || width <= 0 || height <= 0 || levels <= 0 || levels > 16 || (faces != 1 && faces != 6))
        return false;
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    bool compressed = FormatIsCompressed(format);
    Put32(out, 124);
    Put32(out,
          0x1007 | 0x20000 | (compressed ? 0x80000 : 0x8));  // caps, height, width, pixel format, mip count, pitch/size
    Put32(out, uint32_t(height));
    Put32(out, uint32_t(width));
    // Compressed files give the byte size of the top level here, others the bytes in one row. A
    // 64x64 DXT1 image gives 2048, an A8R8G8B8 one 256.
    Put32(out, compressed ? uint32_t(FormatPitch(format, width) * FormatRows(format, height))
                          : uint32_t(FormatPitch(format, width)));
    Put32(out, 0);
    Put32(out, uint32_t(levels));
    // These 44 reserved bytes bring the pixel format to byte 76, where LoadDdsTexture looks for it
    // (h + 72).
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    if (!DdsPixelFormat(format, out)) {
        os::Log("gfx: DDS can't hold %s", FormatName(format));
        return false;
    }
    // 0x8 is set whenever the file holds more than one surface, be it mip levels or cube faces;
    // 0x400000 goes with mip levels alone.
    Put32(out, 0x1000 | (levels > 1 ? 0x400008 : 0) | (faces == 6 ? 0x8 : 0));
    // 0x200 is the cube bit LoadDdsTexture tests; the six bits above it stand for the six faces.
    Put32(out, faces == 6 ? 0xFE00 : 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            const uint8_t* data = levelData[face * levels + level];
            if (!data) return false;
            int w = width >> level > 0 ? width >> level : 1, h = height >> level > 0 ? height >> level : 1;
            size_t bytes = size_t(FormatPitch(format, w)) * FormatRows(format, h);
            out.insert(out.end(), data, data + bytes);
        }
    }
    return WriteWhole(path, out);
}

namespace {

// Pixels of one surface into *out (rows at FormatPitch), reading targets back.
bool ReadSurface(Device* device, Surface* surface, std::vector<uint8_t>* out) {
    SurfaceDesc d;
    surface->GetDesc(&d);
    size_t bytes = size_t(FormatPitch(d.format, d.width)) * FormatRows(d.format, d.height);
    Surface* source = surface;
    Surface* copy = nullptr;
    // A render target is first copied by the device into a system-memory surface, and that copy is
    // locked. No other branch uses device, so it may be null for ordinary surfaces.
    if (d.usage & kUsageRenderTarget) {
        if (!device ||
            Failed(device->CreateOffscreenPlainSurface(d.width, d.height, d.format, Pool::SystemMem, &copy)) ||
            Failed(device->GetRenderTargetData(surface, copy))) {
            // The copy exists if creating it worked and the read-back failed, so it has to be
            // released here.
            if (copy) copy->Release();
            return false;
        }
        source = copy;
    } else if (d.usage & kUsageDepthStencil) {
        return false;
    }
    LockedRect lr;
    bool ok = !Failed(source->LockRect(&lr, nullptr, kLockReadOnly));
    if (ok) {
        out->resize(bytes);
        std::memcpy(out->data(), lr.bits, bytes);
        source->UnlockRect();
    }
    if (copy) copy->Release();
    return ok;
}

}  // namespace

int SaveSurfaceToFile(Device* device, Surface* surface, const char* path, ImageFileKind kind) {
    if (!surface || !path) return kInvalidCall;
    SurfaceDesc d;
    surface->GetDesc(&d);
    // WriteBmp reads four bytes per pixel in B, G, R, A order, so other layouts are refused before
    // the costly read-back.
    if (kind == ImageFileKind::Bmp && d.format != Format::A8R8G8B8 && d.format != Format::X8R8G8B8) {
        os::Log("gfx: a BMP can't be written from a %s surface", FormatName(d.format));
        return kInvalidCall;
    }
    std::vector<uint8_t> pixels;
    if (!ReadSurface(device, surface, &pixels)) return kFail;
    bool ok = kind == ImageFileKind::Bmp
                  ? WriteBmp(path, d.width, d.height, pixels.data(), FormatPitch(d.format, d.width))
                  : [&] {
                        const uint8_t* levels[1] = {pixels.data()};
                        return WriteDds(path, d.format, d.width, d.height, 1, 1, levels);
                    }();
    return ok ? kOk : kFail;
}

int SaveTextureToFile(Device* device, BaseTexture* texture, const char* path) {
    if (!texture || !path) return kInvalidCall;
    bool cube = texture->GetKind() == TextureKind::Cube;
    int levels = texture->GetLevelCount(), faces = cube ? 6 : 1;
    // Pixels of all faces and levels stay in memory until WriteDds has run, because pointers
    // refers into them.
    std::vector<std::vector<uint8_t>> data(size_t(levels * faces));
    std::vector<const uint8_t*> pointers;
    SurfaceDesc top{};
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            Surface* s = nullptr;
            int r = cube ? static_cast<CubeTexture*>(texture)->GetCubeMapSurface(CubeFace(face), level, &s)
                         : static_cast<Texture*>(texture)->GetSurfaceLevel(level, &s);
            if (Failed(r)) return r;
            // The largest level of the first face describes the file; WriteDds derives the smaller
            // sizes by halving.
            if (face == 0 && level == 0) s->GetDesc(&top);
            bool ok = ReadSurface(device, s, &data[size_t(face * levels + level)]);
            // Released before the result is tested, so a failed read doesn't leak the reference.
            s->Release();
            if (!ok) return kFail;
            pointers.push_back(data[size_t(face * levels + level)].data());
        }
    }
    return WriteDds(path, top.format, top.width, top.height, levels, faces, pointers.data()) ? kOk : kFail;
}

}  // namespace gfx
