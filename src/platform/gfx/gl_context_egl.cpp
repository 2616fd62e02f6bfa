/*
 * Gives the process an OpenGL 3.3 core context without a window or a display server, for offscreen
 * drawing. CreateEglContext hands back an object only when Init got through the display, the API
 * binding, the context creation and the first MakeCurrent, so the caller receives a context that
 * is already current. Drawing has to go to framebuffer objects, since no surface is bound.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/gfx/gl_context.h"
#include "platform/os/log_sink.h"

namespace gfx {

namespace {

class EglContext : public GlContext {
public:
    // The display stays initialised: every context of the process shares it.
    ~EglContext() override {
        if (display_ != EGL_NO_DISPLAY && context_ != EGL_NO_CONTEXT) {
            // EGL puts off destroying a context that is still current, so it is released first and
            // really goes away here.
            if (eglGetCurrentContext() == context_)
                eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
    }

    bool Init() {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            os::Log("gfx: EGL has no eglGetPlatformDisplayEXT");
            return false;
        }
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            os::Log("gfx: no surfaceless EGL display (error 0x%x)", eglGetError());
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        // The bound API decides what eglCreateContext makes, and EGL starts out with OpenGL ES, so
        // this has to come first.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            os::Log("gfx: EGL can't bind desktop OpenGL");
            return false;
        }
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // No config is named because there is no surface whose format it would have to match.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT) {
            os::Log("gfx: EGL can't create an OpenGL 3.3 core context (error 0x%x)", eglGetError());
            return false;
        }
        return MakeCurrent();
    }

    bool MakeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    void Swap() override {}
    bool HasWindow() const override { return false; }
    void SetVsync(bool) override {}

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<GlContext> CreateEglContext() {
    auto c = std::make_unique<EglContext>();
    if (!c->Init()) return nullptr;
    return c;
}

}  // namespace gfx
