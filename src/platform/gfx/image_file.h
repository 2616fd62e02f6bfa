// Image writers: BMP (24-bit) and DDS (any uncompressed or block-compressed
// format, flat or cube, with mip levels). Files are written to a temporary
// name and renamed, so a failed write never replaces a good file.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

namespace gfx {

enum class ImageFileKind : uint8_t { Bmp, Dds };

// pixels: rows of 32-bit ARGB (bytes B, G, R, A), first row at the top.
bool WriteBmp(const char* path, int width, int height, const uint8_t* pixels, int pitch);

// levelData[face * levels + level] points at each level's rows (FormatPitch
// bytes each; rows of blocks when compressed). faces is 1 or 6.
bool WriteDds(const char* path, Format format, int width, int height, int levels, int faces,
              const uint8_t* const* levelData);

// Reads a DDS file (flat or cube, with its mip levels) into a new texture.
// Malformed or truncated files are logged and give kFail with *out null.
int LoadDdsTexture(Device* device, const char* path, Pool pool, BaseTexture** out);

// A surface (render targets are read back first) to BMP (A8R8G8B8/X8R8G8B8 only) or DDS.
int SaveSurfaceToFile(Device* device, Surface* surface, const char* path, ImageFileKind kind);
// Every level (and face) of a texture to DDS; render-target textures are read back.
int SaveTextureToFile(Device* device, BaseTexture* texture, const char* path);

}  // namespace gfx
