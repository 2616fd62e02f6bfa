// Picks the drawing backend from BX_DISPLAY.
#include <cstdlib>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/os/log_sink.h"

namespace gfx {

// An unset or empty variable counts as "window", and an unknown value does too once it has been
// logged, so the caller gets a backend whatever the environment holds. The match is
// case-sensitive: "Headless" ends at the log line.
Backend BackendFromEnvironment() {
    const char* value = std::getenv("BX_DISPLAY");
    if (!value || !*value || std::strcmp(value, "window") == 0) return Backend::Window;
    if (std::strcmp(value, "offscreen") == 0) return Backend::Offscreen;
    if (std::strcmp(value, "headless") == 0) return Backend::Recording;
    os::Log("gfx: BX_DISPLAY '%s' is not window, offscreen or headless; using window", value);
    return Backend::Window;
}

Driver* CreateDriver(Backend backend) {
    switch (backend) {
        case Backend::Recording:
            return CreateRecordingDriver();
        case Backend::Offscreen:
            return CreateGlDriver(true);
        case Backend::Window:
            return CreateGlDriver(false);
    }
    // Reached only for a value outside the three cases above, which return by themselves.
    return nullptr;
}

}  // namespace gfx
