// The three loaders through which the whole program reads content by path:
// each tries the path on disk first, then the package archive, whose entry is
// unpacked into a private temporary file, loaded from there and deleted.
// What is made from the file is left to the owner of the resource, through the
// small interfaces below; the loaders hand them a readable file on disk.
#pragma once

#include <cstdint>

#include "base/package.h"

// Mip levels for a full chain of levels.
constexpr int TEXTURE_FULL_MIP_CHAIN = -1;
// Colour key of the GUI's images; 0 for none.
constexpr uint32_t TEXTURE_COLOUR_KEY_MAGENTA = 0xFFFF00FF;

// What texture creation reports; any other value is an unknown error code.
enum TextureCreateResult : long {
    TEXTURE_CREATED = 0,
    TEXTURE_OUT_OF_VIDEO_MEMORY = 1,
    TEXTURE_OUT_OF_SYSTEM_MEMORY = 2,
    TEXTURE_INVALID_CALL = 3,
    TEXTURE_NOT_AVAILABLE = 4,
};

// The texture a loader fills (the drawing layer implements it).
class CTextureTarget {
public:
    virtual ~CTextureTarget() = default;
    // Leaves no texture.
    virtual void Clear() = 0;
    // Makes the texture from an image file on disk: size from the file, the
    // given mip levels (1 = top level only, TEXTURE_FULL_MIP_CHAIN = all),
    // 32-bit ARGB, texels of the colour key transparent (0 = no key).
    virtual long CreateFromFile(const char* diskPath, int mipLevels, uint32_t colourKey) = 0;
    virtual void SetLevelOfDetail(int lod) = 0;
};

// The effect a loader fills (the effect loading of the drawing layer).
class CEffectTarget {
public:
    virtual ~CEffectTarget() = default;
    virtual void CreateFromFile(const char* diskPath) = 0;
};

// The model a loader fills (the model class).
class CModelTarget {
public:
    virtual ~CModelTarget() = default;
    virtual void LoadFromFile(const char* diskPath) = 0;
    // Poses the joints for the model's current animation time.
    virtual void AdvanceAnimation() = 0;
};

#define REFERENCE_TEXTURE_PATH "data\\textures\\reference_texture.tga"
