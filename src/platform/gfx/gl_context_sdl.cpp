/*
 * Wraps an OpenGL context on a window that SDL has already made. CreateSdlContext refuses a null
 * window, then Init creates the context and makes it current, so a returned object is ready for GL
 * calls and a failed one is freed at once.
 */
#include <SDL.h>

#include "platform/gfx/gl_context.h"
#include "platform/os/log_sink.h"

namespace gfx {

namespace {

class SdlContext : public GlContext {
public:
    explicit SdlContext(SDL_Window* window) : window_(window) {}
    ~SdlContext() override {
        if (context_) SDL_GL_DeleteContext(context_);
    }

    bool Init() {
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            os::Log("gfx: SDL can't create an OpenGL context on the window: %s", SDL_GetError());
            return false;
        }
        return MakeCurrent();
    }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void Swap() override { SDL_GL_SwapWindow(window_); }
    bool HasWindow() const override { return true; }
    void SetVsync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }

private:
    // Borrowed: the destructor deletes just the context, so the window must outlive this object.
    SDL_Window* window_;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<GlContext> CreateSdlContext(void* sdlWindow) {
    if (!sdlWindow) {
        os::Log("gfx: no window to draw into");
        return nullptr;
    }
    auto c = std::make_unique<SdlContext>(static_cast<SDL_Window*>(sdlWindow));
    if (!c->Init()) return nullptr;
    return c;
}

}  // namespace gfx
