// An OpenGL 3.3 core context, either on an SDL window or offscreen through
// EGL with no surface (Mesa's software renderer works with no display).
#pragma once

#include <memory>

namespace gfx {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    // Shows the default framebuffer (window only).
    virtual void Swap() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetVsync(bool on) = 0;
};

// Null on failure, with the reason logged.
std::unique_ptr<GlContext> CreateEglContext();
std::unique_ptr<GlContext> CreateSdlContext(void* sdlWindow);

}  // namespace gfx
