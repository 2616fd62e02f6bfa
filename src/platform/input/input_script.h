// A script of input events for unattended runs (BX_INPUT_SCRIPT). See
// input_script.cpp for the file format.
#pragma once

#include <cstdint>
#include <vector>

namespace input {

enum class ScriptEventKind {
    KeyDown,        // a = DirectInput code
    KeyUp,          // a = DirectInput code
    Text,           // text
    Char,           // a = character code
    MouseMove,      // a, b = movement
    MousePosition,  // a, b = client point
    ButtonDown,     // a = button
    ButtonUp,       // a = button
    Wheel,          // a = notches
    PadConnect,     // a = pad
    PadDisconnect,  // a = pad
    PadButtonDown,  // a = pad, b = button bit
    PadButtonUp,    // a = pad, b = button bit
    PadAxis,        // a = pad, b = PadAxis, c = value
    FocusLost,
    FocusGained,
    Close,
};

enum PadAxis { PAD_AXIS_LX, PAD_AXIS_LY, PAD_AXIS_RX, PAD_AXIS_RY, PAD_AXIS_LT, PAD_AXIS_RT };

struct ScriptEvent {
    uint32_t frame;
    ScriptEventKind kind;
    int a;
    int b;
    int c;
    char text[128];
};

class InputScript {
public:
    static constexpr int kMaxEvents = 100000;
    static constexpr int kMaxLine = 512;

    // Reads a script file; every refused line is logged with its number and the
    // rest is kept. False when the file cannot be read.
    bool Load(const char* path);
    // Parses one line (without its line end); false and a logged error when it
    // is refused. Blank lines and comments are accepted and add nothing.
    bool ParseLine(const char* line, int lineNumber, const char* source);

    int Count() const { return static_cast<int>(m_events.size()); }
    const ScriptEvent& Event(int index) const { return m_events[index]; }
    int Refused() const { return m_refused; }

private:
    std::vector<ScriptEvent> m_events;
    int m_refused = 0;
};

}  // namespace input
