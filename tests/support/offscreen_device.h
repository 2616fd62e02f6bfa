// OpenGL through EGL with no display, for tests that look at real pixels. Where
// Mesa's surfaceless platform is missing no device is made and the test skips.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"

// Makes an offscreen device of the given size with a depth buffer of the given
// format; null (and *driver null) when this machine has no offscreen OpenGL.
inline gfx::Device* CreateOffscreenDevice(gfx::Driver** driver, int width, int height,
                                          gfx::Format depth = gfx::Format::D24S8) {
    *driver = gfx::CreateDriver(gfx::Backend::Offscreen);
    gfx::PresentParams p{};
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = gfx::Format::A8R8G8B8;
    p.autoDepthStencil = true;
    p.autoDepthStencilFormat = depth;
    p.windowed = true;
    gfx::Device* device = nullptr;
    if (*driver && !gfx::Failed((*driver)->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware,
                                                        &p, &device)))
        return device;
    if (*driver) (*driver)->Release();
    *driver = nullptr;
    return nullptr;
}

// The back buffer as A8R8G8B8 pixels (one uint32_t each), first row at the top;
// empty when it could not be read.
inline std::vector<uint32_t> ReadBackBuffer(gfx::Device* device, int width, int height) {
    std::vector<uint32_t> out;
    gfx::Surface* back = nullptr;
    gfx::Surface* plain = nullptr;
    if (device->GetBackBuffer(0, &back) != gfx::kOk) return out;
    // In the back buffer's own 32-bit format (with or without alpha), as a copy needs.
    gfx::SurfaceDesc desc{};
    back->GetDesc(&desc);
    if (device->CreateOffscreenPlainSurface(width, height, desc.format, gfx::Pool::SystemMem, &plain) == gfx::kOk &&
        device->GetRenderTargetData(back, plain) == gfx::kOk) {
        gfx::LockedRect rect{};
        if (plain->LockRect(&rect, nullptr, gfx::kLockReadOnly) == gfx::kOk) {
            out.resize(size_t(width) * height);
            for (int y = 0; y < height; ++y)
                std::memcpy(&out[size_t(y) * width], static_cast<uint8_t*>(rect.bits) + y * rect.pitch,
                            size_t(width) * 4);
            plain->UnlockRect();
        }
    }
    if (plain) plain->Release();
    back->Release();
    return out;
}
