// The OpenGL 3.3 backend, in an SDL window or offscreen through EGL.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

namespace gfx {

Driver* CreateGlDriver(bool offscreen);

// OpenGL calls made by the backend so far (all devices), for benchmarks.
uint64_t GlCallCount();
// On (the default), a draw sends only the state that changed since the last one;
// off, every draw sends all of it (to compare the two).
void SetGlStateCaching(bool on);

}  // namespace gfx
