// One texture reference that the package loaders can fill: an image file on
// disk (TGA, BMP, JPG through the image library, DDS through the drawing
// layer's reader) becomes a managed texture on the engine's device, with its
// mip chain and colour key.
#pragma once

#include <cstdint>

#include "base/package_loaders.h"
#include "platform/gfx/device.h"

class CTextureSlot : public CTextureTarget {
public:
    CTextureSlot() = default;
    ~CTextureSlot() override;
    CTextureSlot(const CTextureSlot&) = delete;
    CTextureSlot& operator=(const CTextureSlot&) = delete;

    void Clear() override;
    long CreateFromFile(const char* diskPath, int mipLevels, uint32_t colourKey) override;
    void SetLevelOfDetail(int lod) override;

    gfx::BaseTexture* Get() const { return m_texture; }
    // The flat texture, or null (none, or a cube map).
    gfx::Texture* GetFlat() const;
    int LevelOfDetail() const { return m_lod; }

private:
    gfx::BaseTexture* m_texture = nullptr;
    int m_lod = 0;
};

// Number of levels of a full chain for a width x height image (down to 1 x 1).
int FullMipLevelCount(int width, int height);

// Makes a managed A8R8G8B8 texture from rows of 32-bit ARGB pixels (bytes
// B, G, R, A, first row at the top): texels equal to the colour key (0 = none)
// become transparent black, then each further level is the 2 x 2 average of the
// one above. mipLevels: 1 = top level only, TEXTURE_FULL_MIP_CHAIN = all.
long CreateTextureFromPixels(gfx::Device* device, int width, int height, const uint8_t* pixels, int mipLevels,
                             uint32_t colourKey, gfx::Texture** out);
