// The OpenGL 3.3 backend, in an SDL window or offscreen through EGL.
#pragma once

#include "platform/gfx/device.h"

namespace gfx {

Driver* CreateGlDriver(bool offscreen);

}  // namespace gfx
