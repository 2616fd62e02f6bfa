// Adapter facts for the OpenGL driver.
#pragma once

#include "platform/gfx/device.h"

namespace gfx {

int GlAdapterInfo(AdapterInfo* out);
int GlDeviceCaps(DeviceKind kind, Caps* out);
int GlModeCount(Format format);
int GlEnumMode(Format format, int index, DisplayMode* out);
int GlDisplayMode(DisplayMode* out);

}  // namespace gfx
