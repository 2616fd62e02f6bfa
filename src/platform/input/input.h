// Keyboard, mouse and game pads, read the way the game reads them: a 256-byte
// key array indexed by DirectInput code (bit 7 = down), mouse movement and
// wheel in DirectInput units since the last read (120 a wheel notch) with eight
// button bytes (bit 7 = pressed), and up to four pads in XInput units.
//
// Backends: SDL2 (keyboard and mouse of the window, game controllers as pads)
// and scripted input played from a file of timed events. MakeInputDevices()
// picks the scripted backend when BX_INPUT_SCRIPT names a file, otherwise SDL
// for a desktop window, otherwise a scripted backend with no events.
#pragma once

#include <cstdint>
#include <memory>

namespace os {
class Window;
}

namespace input {

constexpr int kKeyCount = 256;
constexpr int kMouseButtonCount = 8;
constexpr int kPadCount = 4;
constexpr uint8_t kPressed = 0x80;

struct MouseState {
    int32_t x;  // movement since the last read
    int32_t y;
    int32_t wheel;                       // 120 a notch, positive away from the user
    uint8_t buttons[kMouseButtonCount];  // 0 left, 1 right, 2 middle, 3.. extra
};
static_assert(sizeof(MouseState) == 20, "the game reads the mouse as 20 bytes");

// XInput pad state: button bits, triggers 0..255, thumb sticks -32768..32767 with y up.
struct PadState {
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX;
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};
static_assert(sizeof(PadState) == 12, "XInput pad state layout");

struct PadReading {
    uint32_t packetNumber;  // changes whenever the state changes
    PadState pad;
};

enum PadButton : uint16_t {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_THUMB = 0x0040,
    PAD_RIGHT_THUMB = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
};

// Results of a pad query, as XInput gives them.
constexpr uint32_t kPadConnected = 0;
constexpr uint32_t kPadNotConnected = 1167;

enum class ReadResult {
    Ok,        // the state was read
    Lost,      // the window is in the background: nothing reads as pressed
    NoDevice,  // there is no such device
};

class InputDevices {
public:
    virtual ~InputDevices() = default;

    virtual bool HasKeyboard() const = 0;
    virtual bool HasMouse() const = 0;
    // Takes the devices back after the window regained the focus; false while it has not.
    virtual bool Acquire() = 0;
    // On anything but Ok the out-parameters are zero.
    virtual ReadResult ReadKeyboard(uint8_t keys[kKeyCount]) = 0;
    virtual ReadResult ReadMouse(MouseState* mouse) = 0;
    // Fills the reading (zeros when not connected) and returns the query result.
    virtual uint32_t ReadPad(int index, PadReading* reading) = 0;
    // Scripted input only: plays a further script file, its frames counted from
    // the next poll. False (nothing played) for real devices or an unreadable file.
    virtual bool PlayScriptFromNow(const char* path) {
        (void)path;
        return false;
    }
};

std::unique_ptr<InputDevices> MakeInputDevices(os::Window* window);
std::unique_ptr<InputDevices> MakeSdlInputDevices(os::Window* window);
// Plays the script file at path (null: no events). Bad lines are logged and skipped.
std::unique_ptr<InputDevices> MakeScriptedInputDevices(os::Window* window, const char* path);

}  // namespace input
