/*
 * Turns a height picture into a texture of signed slopes. CreateWaterBumpMap first copies the
 * heights into a tightly packed array, then has WaterBumpSlopes work out each texel and stores the
 * pair as half floats. An empty array is the reader's only sign of failure, and the width and
 * height are set only when it succeeds.
 */
#include "render/water_bump_map.h"

#include <cstdint>
#include <vector>

#include "base/log.h"

namespace {

// The height bytes of the first level, one per texel, row after row; empty when
// the format has no single height byte to read.
std::vector<uint8_t> ReadHeights(gfx::Texture* texture, int* width, int* height) {
    std::vector<uint8_t> out;
    gfx::SurfaceDesc desc{};
    if (gfx::Failed(texture->GetLevelDesc(0, &desc)) || desc.width <= 0 || desc.height <= 0) return out;
    // A texel's height is at x * step + offset: in the four-byte formats texel 3 is read from byte
    // 14.
    int step = 0, offset = 0;
    switch (desc.format) {
        case gfx::Format::L8:
        case gfx::Format::A8:
            step = 1;
            break;
        case gfx::Format::A8R8G8B8:
        case gfx::Format::X8R8G8B8:
            step = 4;
            offset = 2;  // bytes B, G, R, A
            break;
        default:
            return out;
    }
    gfx::LockedRect rect{};
    if (gfx::Failed(texture->LockRect(0, &rect, nullptr, gfx::kLockReadOnly))) return out;
    out.resize(size_t(desc.width) * size_t(desc.height));
    for (int y = 0; y < desc.height; ++y) {
        // Rows are found by the pitch, which may be larger than the width in bytes; the copy has
        // no such gaps.
        const uint8_t* row = static_cast<const uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch);
        for (int x = 0; x < desc.width; ++x) out[size_t(y) * size_t(desc.width) + size_t(x)] = row[x * step + offset];
    }
    texture->UnlockRect(0);
    *width = desc.width;
    *height = desc.height;
    return out;
}

}  // namespace

// The remainder of a negative number is negative in C++, hence the added width: at x = 0 and width
// 256, -1 becomes 255. A right neighbour of 255 and a left one of 0 give a slope of 0.5, the
// largest possible; the reverse gives -0.5.
void WaterBumpSlopes(const uint8_t* heights, int width, int height, int x, int y, float* du, float* dv) {
    auto at = [&](int cx, int cy) {
        cx = (cx % width + width) % width;
        cy = (cy % height + height) % height;
        return float(heights[size_t(cy) * size_t(width) + size_t(cx)]) / 255.0f;
    };
    *du = (at(x + 1, y) - at(x - 1, y)) * 0.5f;
    *dv = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
}

// On success the caller owns the new texture and has to release it; on failure a non-null out
// holds null.
int CreateWaterBumpMap(gfx::Device* device, gfx::Texture* heights, gfx::Texture** out) {
    if (out) *out = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> h;
    if (device && heights && out) h = ReadHeights(heights, &width, &height);
    gfx::Texture* bump = nullptr;
    // A null argument leaves the array empty, and this test then stops before the device is used.
    if (h.empty() ||
        gfx::Failed(device->CreateTexture(width, height, 1, 0, gfx::Format::G16R16F, gfx::Pool::Managed, &bump))) {
        WriteLog("Water bump map creation failed!");
        return 0;
    }
    gfx::LockedRect rect{};
    if (gfx::Failed(bump->LockRect(0, &rect, nullptr, 0))) {
        bump->Release();
        WriteLog("Water bump map creation failed!");
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        // Each texel is two 16-bit halves, so texel x begins at element x * 2 of its row.
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch));
        for (int x = 0; x < width; ++x) {
            float du = 0.0f, dv = 0.0f;
            WaterBumpSlopes(h.data(), width, height, x, y, &du, &dv);
            row[x * 2] = gfx::FloatToHalf(du);      // red
            row[x * 2 + 1] = gfx::FloatToHalf(dv);  // green
        }
    }
    bump->UnlockRect(0);
    *out = bump;
    return 1;
}
