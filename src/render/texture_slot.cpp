/*
 * Turns an image file into a managed texture that a slot then owns. A path ending in .dds goes
 * straight to the drawing layer's reader. Other files are decoded by DevIL into top-down B, G, R,
 * A rows, from which the texture and its smaller levels are computed on the processor. The slot
 * releases its old texture before it tries the new file, so a failed load leaves it empty. Device
 * results are translated to the TEXTURE_ codes before they reach the caller.
 */
#include "render/texture_slot.h"

#include <IL/il.h>

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "devices/devil_interface.h"
#include "devices/graphics_device.h"
#include "platform/gfx/image_check.h"
#include "platform/gfx/image_file.h"

namespace {

// The length test comes first because a path shorter than the extension would put the compared
// pointer before the start of the string. Case is ignored, so "A.DDS" matches ".dds".
bool HasExtension(const char* path, const char* extension) {
    size_t length = std::strlen(path), extensionLength = std::strlen(extension);
    return length >= extensionLength && strcasecmp(path + length - extensionLength, extension) == 0;
}

void StartImageLibraryOnce() {
    static bool started = false;
    if (started) return;
    ilInit();
    started = true;
}

// Results without a code of their own become TEXTURE_INVALID_CALL. Callers replace kOk with kFail
// when no texture came back, since kOk would be reported here as a success.
long ResultFromDevice(int result) {
    if (result == gfx::kOk) return TEXTURE_CREATED;
    if (result == gfx::kOutOfMemory) return TEXTURE_OUT_OF_VIDEO_MEMORY;
    if (result == gfx::kNotAvailable) return TEXTURE_NOT_AVAILABLE;
    return TEXTURE_INVALID_CALL;
}

// Reads an image with the image library into rows of B, G, R, A bytes.
bool ReadImage(const char* path, int* width, int* height, std::vector<uint8_t>& pixels) {
    // The image library trusts a header's sides and allocates for them before
    // any pixel is read, so the file is checked first (LoadCheckedImage).
    StartImageLibraryOnce();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The conversion is skipped when loading fails. After it each pixel takes four bytes, which
    // the size test and the copy below count on.
    bool read = LoadCheckedImage(path) && ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE);
    if (read) {
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        // The decoded data must hold every pixel the sides promise.
        const ILint bytes = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
        // The product is formed in size_t, so large sides cannot overflow an int before the
        // comparison.
        read = *width > 0 && *height > 0 && *width <= gfx::kLargestImageSide && *height <= gfx::kLargestImageSide &&
               ilGetData() != nullptr && bytes > 0 && size_t(bytes) >= size_t(*width) * size_t(*height) * 4;
        if (read) {
            // The pixels are copied out because the library's own data goes away with
            // ilDeleteImages below.
            pixels.assign(ilGetData(), ilGetData() + size_t(*width) * size_t(*height) * 4);
            // Files that store their rows bottom-up are turned the right way up.
            if (ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
                size_t pitch = size_t(*width) * 4;
                std::vector<uint8_t> row(pitch);
                // Rows are swapped in pairs from the outside in. With a height of 5, rows 0 and 4
                // and rows 1 and 3 change places, and row 2 stays.
                for (int y = 0; y < *height / 2; y++) {
                    uint8_t* a = pixels.data() + size_t(y) * pitch;
                    uint8_t* b = pixels.data() + size_t(*height - 1 - y) * pitch;
                    std::memcpy(row.data(), a, pitch);
                    std::memcpy(a, b, pitch);
                    std::memcpy(b, row.data(), pitch);
                }
            }
        }
    }
    // Reached after failures as well, so a file that cannot be read leaves no image name behind.
    ilDeleteImages(1, &image);
    return read;
}

}  // namespace

// Halves each side, rounding down and stopping at 1, until both are 1. An 8 x 2 image goes 8 x 2,
// 4 x 1, 2 x 1, 1 x 1 and gives 4. Sides of zero or less give 1.
int FullMipLevelCount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        levels++;
    }
    return levels;
}

// The pixels must hold width x height x 4 bytes without padding between rows. The new reference is
// handed over through out only on success; on failure out stays null.
long CreateTextureFromPixels(gfx::Device* device, int width, int height, const uint8_t* pixels, int mipLevels,
                             uint32_t colourKey, gfx::Texture** out) {
    *out = nullptr;
    if (!device || width <= 0 || height <= 0) return TEXTURE_INVALID_CALL;
    // Requests below 1, other than the full-chain constant, mean one level, and requests beyond
    // the full chain are cut to it: 10 levels asked for an 8 x 2 image become 4.
    int levels =
        mipLevels == TEXTURE_FULL_MIP_CHAIN ? FullMipLevelCount(width, height) : (mipLevels < 1 ? 1 : mipLevels);
    if (levels > FullMipLevelCount(width, height)) levels = FullMipLevelCount(width, height);
    gfx::Texture* texture = nullptr;
    int created = device->CreateTexture(width, height, levels, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &texture);
    if (created != gfx::kOk || !texture) return ResultFromDevice(created == gfx::kOk ? gfx::kFail : created);

    // A working copy, because the colour key and the halving below overwrite it while the caller's
    // pixels are const.
    std::vector<uint8_t> level(pixels, pixels + size_t(width) * size_t(height) * 4);
    if (colourKey != 0) {
        for (size_t i = 0; i < level.size(); i += 4) {
            uint32_t argb = uint32_t(level[i]) | uint32_t(level[i + 1]) << 8 | uint32_t(level[i + 2]) << 16 |
                            uint32_t(level[i + 3]) << 24;
            // All four bytes are compared, alpha included, so a key of 0xFF000000 clears opaque
            // black but not half-transparent black. Doing this before the levels are made lets the
            // smaller ones average the cleared texels.
            if (argb == colourKey) std::memset(&level[i], 0, 4);
        }
    }
    int w = width, h = height;
    for (int l = 0; l < levels; l++) {
        gfx::LockedRect locked{};
        if (texture->LockRect(l, &locked, nullptr, 0) != gfx::kOk) {
            // Levels already filled are given up with the texture, so the caller never receives a
            // partly written chain.
            texture->Release();
            return TEXTURE_INVALID_CALL;
        }
        // Copied row by row because the locked pitch may be wider than w x 4 bytes.
        for (int y = 0; y < h; y++)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                        level.data() + size_t(y) * size_t(w) * 4, size_t(w) * 4);
        texture->UnlockRect(l);
        if (l + 1 == levels) break;
        int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        std::vector<uint8_t> next(size_t(nw) * size_t(nh) * 4);
        for (int y = 0; y < nh; y++)
            for (int x = 0; x < nw; x++)
                for (int c = 0; c < 4; c++) {
                    // Clamping matters once a side is 1: x0 and x1 are then both 0 and the single
                    // column is counted twice. With an odd width of 5 the new width is 2, columns
                    // 0 to 3 are averaged and column 4 drops out.
                    int x0 = x * 2 < w ? x * 2 : w - 1, x1 = x * 2 + 1 < w ? x * 2 + 1 : w - 1;
                    int y0 = y * 2 < h ? y * 2 : h - 1, y1 = y * 2 + 1 < h ? y * 2 + 1 : h - 1;
                    int sum = level[(size_t(y0) * w + x0) * 4 + c] + level[(size_t(y0) * w + x1) * 4 + c] +
                              level[(size_t(y1) * w + x0) * 4 + c] + level[(size_t(y1) * w + x1) * 4 + c];
                    // Adding 2 rounds to nearest: a sum of 10 gives 3, and the largest sum, 1020,
                    // gives 255, which still fits a byte.
                    next[(size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
        level.swap(next);
        w = nw;
        h = nh;
    }
    *out = texture;
    return TEXTURE_CREATED;
}

CTextureSlot::~CTextureSlot() { Clear(); }

// The pointer is nulled after the release, so clearing twice, or destroying a cleared slot,
// releases nothing a second time.
void CTextureSlot::Clear() {
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
}

// The kind is checked before the cast because the .dds reader delivers a base texture that need
// not be flat.
gfx::Texture* CTextureSlot::GetFlat() const {
    if (!m_texture || m_texture->GetKind() != gfx::TextureKind::Flat) return nullptr;
    return static_cast<gfx::Texture*>(m_texture);
}

long CTextureSlot::CreateFromFile(const char* diskPath, int mipLevels, uint32_t colourKey) {
    Clear();
    gfx::Device* device = g_direct3d.m_device;
    if (!device) {
        WriteLog("CTextureSlot::[No device to make '%s' on]", diskPath);
        return TEXTURE_INVALID_CALL;
    }
    // The mip count and the colour key have no effect on this branch.
    if (HasExtension(diskPath, ".dds")) {
        // Block-compressed files keep their own levels.
        gfx::BaseTexture* texture = nullptr;
        int result = gfx::LoadDdsTexture(device, diskPath, gfx::Pool::Managed, &texture);
        if (result != gfx::kOk || !texture) return ResultFromDevice(result == gfx::kOk ? gfx::kFail : result);
        m_texture = texture;
        return TEXTURE_CREATED;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadImage(diskPath, &width, &height, pixels)) {
        WriteLog("CTextureSlot::[Unable to read the image '%s']", diskPath);
        return TEXTURE_INVALID_CALL;
    }
    gfx::Texture* texture = nullptr;
    long result = CreateTextureFromPixels(device, width, height, pixels.data(), mipLevels, colourKey, &texture);
    // Stored without looking at the result: on failure the pointer is still null, so the slot
    // stays empty.
    m_texture = texture;
    return result;
}

// Negative levels count as 0. The value is kept even while the slot holds no texture.
void CTextureSlot::SetLevelOfDetail(int lod) {
    m_lod = lod < 0 ? 0 : lod;
    if (m_texture) m_texture->SetLOD(m_lod);
}
