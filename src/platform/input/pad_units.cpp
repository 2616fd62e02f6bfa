/*
 * Converts controller readings and script button names into the values a pad state holds, keeping
 * no state of its own.
 */
#include "platform/input/pad_units.h"

#include <strings.h>

#include "platform/input/input.h"

namespace input {

int16_t ThumbFromAxis(int value, bool flipUp) {
    // Flipped before the clamp, because -32768 becomes 32768, which no longer fits and is cut to
    // 32767.
    if (flipUp) value = -value;
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    return static_cast<int16_t>(value);
}

uint8_t TriggerFromAxis(int value) {
    if (value <= 0) return 0;
    if (value >= 32767) return 255;
    // Adding 16383, half the divisor, rounds to the nearest step: 64 gives 0, 65 gives 1 and 16384
    // gives 128.
    return static_cast<uint8_t>((value * 255 + 16383) / 32767);
}

uint16_t PadButtonFromName(const char* name) {
    static const struct {
        const char* name;
        uint16_t bit;
    } kButtons[] = {
        {"dpad_up", PAD_DPAD_UP},
        {"dpad_down", PAD_DPAD_DOWN},
        {"dpad_left", PAD_DPAD_LEFT},
        {"dpad_right", PAD_DPAD_RIGHT},
        {"start", PAD_START},
        {"back", PAD_BACK},
        {"left_thumb", PAD_LEFT_THUMB},
        {"right_thumb", PAD_RIGHT_THUMB},
        {"left_shoulder", PAD_LEFT_SHOULDER},
        {"right_shoulder", PAD_RIGHT_SHOULDER},
        {"a", PAD_A},
        {"b", PAD_B},
        {"x", PAD_X},
        {"y", PAD_Y},
    };
    if (!name) return 0;
    for (const auto& button : kButtons) {
        if (strcasecmp(button.name, name) == 0) return button.bit;
    }
    return 0;
}

}  // namespace input
