// The input state a backend builds from what happens: keys held, mouse movement
// and wheel gathered until the next read, buttons, pads and the window focus.
// Losing the focus releases every key and button, as the desktop takes them.
#pragma once

#include "platform/input/input.h"

namespace input {

class InputState {
public:
    void SetKey(uint8_t keyCode, bool down);
    void AddMotion(int dx, int dy);
    void AddWheel(int units);
    void SetButton(int button, bool down);
    void SetFocus(bool focused);
    bool Focused() const { return m_focused; }

    void ConnectPad(int index, bool connected);
    // Sets a connected pad's state; the packet number moves on when it differs.
    void SetPad(int index, const PadState& state);
    const PadState* Pad(int index) const;  // null when not connected

    ReadResult ReadKeyboard(uint8_t keys[kKeyCount]) const;
    // Hands out the gathered movement and wheel and starts gathering afresh.
    ReadResult ReadMouse(MouseState* mouse);
    uint32_t ReadPad(int index, PadReading* reading) const;

private:
    uint8_t m_keys[kKeyCount] = {};
    int64_t m_motionX = 0;
    int64_t m_motionY = 0;
    int64_t m_wheel = 0;
    uint8_t m_buttons[kMouseButtonCount] = {};
    bool m_focused = true;
    struct PadSlot {
        bool connected;
        PadReading reading;
    };
    PadSlot m_pads[kPadCount] = {};
};

}  // namespace input
