// Keyboard, mouse and up to four game pads, polled at the start of every frame
// into state that the frame, the GUI, the city editor and the network input read
// directly: keys by DirectInput code (bit 7 = down), mouse movement and wheel
// since the last poll with eight button bytes, pads in XInput form.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/input/input.h"

constexpr int INPUT_KEY_COUNT = input::kKeyCount;
constexpr int INPUT_PAD_COUNT = input::kPadCount;

struct GamepadRecord {
    input::PadReading previous;
    input::PadReading current;
    uint32_t result;  // of the last query: 0 connected, else not connected
    uint32_t unused[2];
};

class CDirectInput {
public:
    // Creates the keyboard and the mouse for the program's window; reports each
    // failure and stops there, leaving the later devices uncreated.
    bool Init();
    bool PollKeyboard();
    bool PollMouse();
    void PollGamepads();
    void Release();

    // Scripted input only: plays the script file from the next poll on.
    bool PlayInputScript(const char* path);
    // Moves the system cursor to a screen point.
    void SetCursorPosition(int32_t x, int32_t y);
    bool IsKeyDown(int keyCode) const {
        return keyCode >= 0 && keyCode < INPUT_KEY_COUNT && (m_keys[keyCode] & input::kPressed) != 0;
    }

    bool IsMouseButtonDown(int button) const {
        return button >= 0 && button < input::kMouseButtonCount && (m_mouse.buttons[button] & input::kPressed) != 0;
    }

    input::MouseState m_mouse{};
    uint8_t m_keys[INPUT_KEY_COUNT]{};
    GamepadRecord m_pads[INPUT_PAD_COUNT]{};

private:
    // Stands for the input interface; the keyboard and mouse flags for its two devices.
    std::unique_ptr<input::InputDevices> m_devices;
    bool m_keyboard = false;
    bool m_mouseDevice = false;
    bool m_missingKeyboardLogged = false;
    bool m_missingMouseLogged = false;
};

// The engine's input state. It stands beside the engine object until the object
// holds it by value.
extern CDirectInput g_directInput;
