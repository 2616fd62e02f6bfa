// Small helpers for the device objects the render set-ups hold by pointer.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

// Releases the object when present and leaves the pointer empty, so releasing
// twice does nothing.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Makes a render-target texture in the default pool (levels 0 = a full chain;
// `usage` adds to the render-target use). False, with *out empty, on failure.
inline bool CreateTargetTexture(gfx::Device* device, int width, int height, int levels, uint32_t usage,
                                gfx::Format format, gfx::Texture** out) {
    if (gfx::Failed(device->CreateTexture(width, height, levels, gfx::kUsageRenderTarget | usage, format,
                                          gfx::Pool::Default, out)) ||
        !*out) {
        *out = nullptr;
        return false;
    }
    return true;
}
