// Game-controller readings in XInput units.
#pragma once

#include <cstdint>

namespace input {

// A stick axis of -32768..32767 as a controller reports it (y grows downwards)
// into an XInput thumb value (y grows upwards when flipUp is set).
int16_t ThumbFromAxis(int value, bool flipUp);
// A trigger of 0..32767 into XInput's 0..255.
uint8_t TriggerFromAxis(int value);
// The button bit named so in scripts ("a", "dpad_up", "left_shoulder", ...), or 0.
uint16_t PadButtonFromName(const char* name);

}  // namespace input
