// What the OpenGL driver tells the game about the adapter: its name, limits
// and display modes (from SDL when its video is up, else a fixed list).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device_info.h"

namespace gfx {

namespace {

// The defaults stand when no context can be made to ask, so the limits are filled in either way.
struct AdapterFacts {
    bool read = false;
    AdapterInfo info{};
    int maxTexture = 4096;
    int drawBuffers = 4;
};

// Fills one static record on the first call and hands out the same record afterwards. The flag is
// set before the probe, so a probe that failed is not tried again and the defaults hold for the
// rest of the run.
const AdapterFacts& Facts() {
    static AdapterFacts facts;
    if (facts.read) return facts;
    facts.read = true;
    std::snprintf(facts.info.driver, sizeof facts.info.driver, "%s", "OpenGL");
    std::snprintf(facts.info.description, sizeof facts.info.description, "%s", "OpenGL 3.3 device");
    // A short-lived surfaceless context answers without a window.
    std::unique_ptr<GlContext> probe = CreateEglContext();
    if (!probe) return facts;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (renderer) std::snprintf(facts.info.driver, sizeof facts.info.driver, "%s", renderer);
    std::snprintf(facts.info.description, sizeof facts.info.description, "%s, OpenGL %s", vendor ? vendor : "unknown",
                  version ? version : "?");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &facts.maxTexture);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &facts.drawBuffers);
    return facts;
}

// Builds the list anew on each call, so counting and enumerating follow SDL's state at that
// moment. Do both in the same state: the list changes when SDL video starts.
std::vector<DisplayMode> Modes() {
    std::vector<DisplayMode> modes;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // An error gives a negative count, so the loop is skipped and the fixed list is used.
        int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
            // Drivers that name no pixel format (offscreen ones) count as 32-bit.
            bool deep = m.format == SDL_PIXELFORMAT_UNKNOWN || SDL_BITSPERPIXEL(m.format) >= 24;
            Format f = deep ? Format::X8R8G8B8 : Format::R5G6B5;
            modes.push_back({m.w, m.h, m.refresh_rate, f});
        }
        if (!modes.empty()) return modes;
    }
    const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};
    for (const auto& wh : sizes) modes.push_back({wh[0], wh[1], 60, Format::X8R8G8B8});
    return modes;
}

}  // namespace

int GlAdapterInfo(AdapterInfo* out) {
    *out = Facts().info;
    return kOk;
}

int GlDeviceCaps(DeviceKind kind, Caps* out) {
    const AdapterFacts& f = Facts();
    long targets = f.drawBuffers < kMaxRenderTargets ? f.drawBuffers : kMaxRenderTargets;
    *out = Caps{kind,    0, f.maxTexture,      f.maxTexture,      0xFFFFF, kMaxLights,
                targets, 4, kMaxTextureStages, kMaxTextureStages, 0x300,   0x300};
    return kOk;
}

int GlModeCount(Format format) {
    int n = 0;
    for (const DisplayMode& m : Modes()) n += m.format == format;
    return n;
}

// The index counts only modes of the asked format, in the order of Modes(). From the fixed list,
// X8R8G8B8 with index 2 passes 640 x 480 and 800 x 600 and gives 1024 x 768; R5G6B5 has no entry
// there, so index 0 already ends in kInvalidCall.
int GlEnumMode(Format format, int index, DisplayMode* out) {
    for (const DisplayMode& m : Modes()) {
        if (m.format != format) continue;
        if (index-- == 0) {
            *out = m;
            return kOk;
        }
    }
    return kInvalidCall;
}

// Reports X8R8G8B8 whatever the desktop's own pixel format is, and answers kOk even without SDL
// video.
int GlDisplayMode(DisplayMode* out) {
    SDL_DisplayMode m;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &m) == 0) {
        *out = {m.w, m.h, m.refresh_rate, Format::X8R8G8B8};
        return kOk;
    }
    *out = {1024, 768, 60, Format::X8R8G8B8};
    return kOk;
}

}  // namespace gfx
