/*
 * Holds the keys, mouse and pads between the calls that report changes and the reads that hand
 * them out. Keys, buttons and pads are levels that a read leaves as they are, while movement and
 * wheel are sums that a successful mouse read empties. Focus gates the keyboard and mouse for both
 * changes and reads; pads ignore it and depend only on being connected.
 */
#include "platform/input/input_state.h"

#include <cstring>

namespace input {

namespace {

int32_t Clamp32(int64_t value) {
    // The sums are 64 bits wide and are cut to the field's range here, so 3000000000 reads as
    // 2147483647 instead of wrapping to a negative number.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void InputState::SetKey(uint8_t keyCode, bool down) {
    if (keyCode == 0 || !m_focused) return;
    m_keys[keyCode] = down ? kPressed : 0;
}

void InputState::AddMotion(int dx, int dy) {
    if (!m_focused) return;
    m_motionX += dx;
    m_motionY += dy;
}

void InputState::AddWheel(int units) {
    if (m_focused) m_wheel += units;
}

void InputState::SetButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount || !m_focused) return;
    m_buttons[button] = down ? kPressed : 0;
}

void InputState::SetFocus(bool focused) {
    m_focused = focused;
    if (!focused) {
        // A key still held when the focus returns stays up until SetKey reports it down again.
        std::memset(m_keys, 0, sizeof(m_keys));
        std::memset(m_buttons, 0, sizeof(m_buttons));
        m_motionX = m_motionY = m_wheel = 0;
    }
}

void InputState::ConnectPad(int index, bool connected) {
    if (index < 0 || index >= kPadCount) return;
    PadSlot& slot = m_pads[index];
    // A repeated connect must not wipe a live reading.
    if (slot.connected == connected) return;
    slot.connected = connected;
    slot.reading.pad = PadState{};
    // The number carries on across a reconnect, so a reader that compares numbers notices the
    // reset.
    ++slot.reading.packetNumber;
}

void InputState::SetPad(int index, const PadState& state) {
    if (index < 0 || index >= kPadCount || !m_pads[index].connected) return;
    PadReading& reading = m_pads[index].reading;
    if (std::memcmp(&reading.pad, &state, sizeof(state)) != 0) {
        reading.pad = state;
        ++reading.packetNumber;
    }
}

const PadState* InputState::Pad(int index) const {
    if (index < 0 || index >= kPadCount || !m_pads[index].connected) return nullptr;
    return &m_pads[index].reading.pad;
}

ReadResult InputState::ReadKeyboard(uint8_t keys[kKeyCount]) const {
    if (!m_focused) {
        std::memset(keys, 0, kKeyCount);
        return ReadResult::Lost;
    }
    std::memcpy(keys, m_keys, kKeyCount);
    return ReadResult::Ok;
}

ReadResult InputState::ReadMouse(MouseState* mouse) {
    // Zeroed before the focus check, so a Lost read leaves no stale values behind.
    std::memset(mouse, 0, sizeof(*mouse));
    if (!m_focused) return ReadResult::Lost;
    mouse->x = Clamp32(m_motionX);
    mouse->y = Clamp32(m_motionY);
    mouse->wheel = Clamp32(m_wheel);
    std::memcpy(mouse->buttons, m_buttons, sizeof(m_buttons));
    m_motionX = m_motionY = m_wheel = 0;
    return ReadResult::Ok;
}

uint32_t InputState::ReadPad(int index, PadReading* reading) const {
    std::memset(reading, 0, sizeof(*reading));
    if (index < 0 || index >= kPadCount || !m_pads[index].connected) return kPadNotConnected;
    *reading = m_pads[index].reading;
    return kPadConnected;
}

}  // namespace input
