// Input played from a script (input_script.cpp has the format): the events of
// each frame change the key, mouse and pad state the game reads and post the
// window messages a person's typing and clicking would have made.
#include <cstring>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/input_state.h"
#include "platform/input/key_codes.h"
#include "platform/os/events.h"
#include "platform/os/log_sink.h"
#include "platform/os/window.h"

namespace input {

namespace {

// Keyboard reads are the clock: each one plays the events that are due and moves on one frame.
// Mouse and pad reads only return the state as it stands, so the keyboard has to be read first for
// them to see the same frame's events.
class ScriptedInputDevices final : public InputDevices {
public:
    ScriptedInputDevices(os::Window* window, const char* path) : m_window(window) {
        // Without a path the script stays empty and nothing happens until PlayScriptFromNow
        // supplies one.
        if (path) m_script.Load(path);
    }

    bool HasKeyboard() const override { return true; }
    bool HasMouse() const override { return true; }
    bool Acquire() override { return m_state.Focused(); }

    ReadResult ReadKeyboard(uint8_t keys[kKeyCount]) override {
        // Played before the state is copied, so the first read already shows the events of frame
        // 0. It runs without the focus too; otherwise a FocusGained event could never be reached.
        PlayFrame();
        ++m_frame;
        return m_state.ReadKeyboard(keys);
    }
    ReadResult ReadMouse(MouseState* mouse) override { return m_state.ReadMouse(mouse); }
    uint32_t ReadPad(int index, PadReading* reading) override { return m_state.ReadPad(index, reading); }

    bool PlayScriptFromNow(const char* path) override {
        InputScript later;
        // Loaded into a local first, so a file that cannot be read leaves a later script already
        // playing untouched. A successful load replaces that script and drops its remaining
        // events.
        if (!path || !later.Load(path)) return false;
        m_later = later;
        // m_frame is the frame the next keyboard read will play. After 10 reads it is 10, so an
        // event at frame 0 plays on the next read and one at frame 5 when m_frame reaches 15.
        m_laterStart = m_frame;
        m_laterNext = 0;
        os::Log("Input script: '%s' starts at frame %u (%d events)", path, m_frame, m_later.Count());
        return true;
    }

private:
    void PlayFrame() {
        // Events play in stored order and the scan stops at the first one not yet due. An event
        // with a lower frame than the one before it therefore waits for that one and plays right
        // after it.
        while (m_next < m_script.Count() && m_script.Event(m_next).frame <= m_frame) {
            Apply(m_script.Event(m_next));
            // Emptied after each event, so its messages reach the window before the next event
            // changes anything.
            ForwardMessages();
            ++m_next;
            if (m_next == m_script.Count()) os::Log("Input script: last event played at frame %u", m_frame);
        }
        // Runs after the main script, so when both have events for a frame, the later script's
        // changes come last and win.
        while (m_laterNext < m_later.Count() && m_later.Event(m_laterNext).frame + m_laterStart <= m_frame) {
            Apply(m_later.Event(m_laterNext));
            ForwardMessages();
            ++m_laterNext;
            if (m_laterNext == m_later.Count()) os::Log("Input script: later script ended at frame %u", m_frame);
        }
    }

    void Apply(const ScriptEvent& event) {
        // Taken before the event is applied; it decides whether key, text, button and wheel events
        // post messages. InputState makes its own focus check for the device state.
        bool focused = m_state.Focused();
        switch (event.kind) {
            case ScriptEventKind::KeyDown:
            case ScriptEventKind::KeyUp: {
                bool down = event.kind == ScriptEventKind::KeyDown;
                m_state.SetKey(static_cast<uint8_t>(event.a), down);
                const KeyInfo* key = FindKeyByCode(event.a);
                // A code without a table row still changes the key array, but has no usage to
                // build a message from.
                if (!key || !focused) break;
                if (down) {
                    os::TranslateKeyDown(m_messages, key->usage, 0, false);
                } else {
                    os::TranslateKeyUp(m_messages, key->usage, 0);
                }
                break;
            }
            case ScriptEventKind::Text:
                // The size passed is that of the whole buffer, 128 bytes, not the length of the
                // text.
                if (focused) os::TranslateText(m_messages, event.text, static_cast<int>(sizeof(event.text)));
                break;
            case ScriptEventKind::Char:
                if (focused) m_messages.Post(os::MESSAGE_CHAR, static_cast<uint64_t>(event.a), 1);
                break;
            case ScriptEventKind::MouseMove: {
                // The movement goes two ways: into the sums for ReadMouse, and as an offset to the
                // cursor's present client position.
                m_state.AddMotion(event.a, event.b);
                int x = 0, y = 0;
                CursorClient(&x, &y);
                MoveCursorTo(x + event.a, y + event.b);
                break;
            }
            case ScriptEventKind::MousePosition:
                // Moves the cursor only; nothing is added to the movement sums.
                MoveCursorTo(event.a, event.b);
                break;
            case ScriptEventKind::ButtonDown:
            case ScriptEventKind::ButtonUp: {
                bool down = event.kind == ScriptEventKind::ButtonDown;
                m_state.SetButton(event.a, down);
                uint32_t code = ButtonMessage(event.a, down);
                // Only buttons 0 to 2 have a message; a higher one can still change the button
                // state if InputState accepts it.
                if (code != os::MESSAGE_NONE && focused) {
                    int x = 0, y = 0;
                    CursorClient(&x, &y);
                    m_messages.Post(code, 0, os::MakePointParam(x, y));
                }
                break;
            }
            case ScriptEventKind::Wheel: {
                int units = event.a * os::kWheelUnitsPerNotch;
                m_state.AddWheel(units);
                if (!focused) break;
                int x = 0, y = 0;
                // A wheel message carries the cursor's screen position, unlike the button messages
                // above, which carry a client point.
                if (m_window) m_window->GetCursorScreenPosition(&x, &y);
                // The message's wheel field is 16 bits wide; the device reading is not.
                int clamped = units > 32767 ? 32767 : (units < -32768 ? -32768 : units);
                // Narrowed to 16 unsigned bits so that a negative turn does not spread its sign
                // into the upper bits: -120 becomes 0xFF88 and the parameter 0xFF880000.
                uint64_t high = static_cast<uint16_t>(static_cast<int16_t>(clamped));
                m_messages.Post(os::MESSAGE_MOUSEWHEEL, high << 16, os::MakePointParam(x, y));
                break;
            }
            case ScriptEventKind::PadConnect:
                m_state.ConnectPad(event.a, true);
                break;
            case ScriptEventKind::PadDisconnect:
                m_state.ConnectPad(event.a, false);
                break;
            case ScriptEventKind::PadButtonDown:
            case ScriptEventKind::PadButtonUp:
            case ScriptEventKind::PadAxis:
                ChangePad(event);
                break;
            case ScriptEventKind::FocusLost:
                // This releases the held keys and buttons in the state without posting key-up or
                // button-up messages for them.
                m_state.SetFocus(false);
                m_messages.Post(os::MESSAGE_KILLFOCUS, 0, 0);
                break;
            case ScriptEventKind::FocusGained:
                m_state.SetFocus(true);
                m_messages.Post(os::MESSAGE_SETFOCUS, 0, 0);
                break;
            case ScriptEventKind::Close:
                m_messages.Post(os::MESSAGE_CLOSE, 0, 0);
                break;
        }
    }

    void ChangePad(const ScriptEvent& event) {
        const PadState* current = m_state.Pad(event.a);
        // Pad also returns null for an index out of range, so that case is logged and ignored here
        // too.
        if (!current) {
            os::Log("Input script: pad %d is not connected; event at frame %u ignored", event.a, event.frame);
            return;
        }
        // Changed as a copy and handed back through SetPad, which needs the old state to compare
        // with; an event that changes nothing leaves the packet number alone.
        PadState state = *current;
        if (event.kind == ScriptEventKind::PadButtonDown) state.buttons |= static_cast<uint16_t>(event.b);
        // Clears just the named bit: 0x3000 with b = 0x1000 leaves 0x2000.
        if (event.kind == ScriptEventKind::PadButtonUp) state.buttons &= static_cast<uint16_t>(~event.b);
        if (event.kind == ScriptEventKind::PadAxis) {
            // The casts below narrow without clamping, so c must already fit its field: a trigger
            // value of 256 would become 0.
            switch (event.b) {
                case PAD_AXIS_LX:
                    state.thumbLX = static_cast<int16_t>(event.c);
                    break;
                case PAD_AXIS_LY:
                    state.thumbLY = static_cast<int16_t>(event.c);
                    break;
                case PAD_AXIS_RX:
                    state.thumbRX = static_cast<int16_t>(event.c);
                    break;
                case PAD_AXIS_RY:
                    state.thumbRY = static_cast<int16_t>(event.c);
                    break;
                case PAD_AXIS_LT:
                    state.leftTrigger = static_cast<uint8_t>(event.c);
                    break;
                case PAD_AXIS_RT:
                    state.rightTrigger = static_cast<uint8_t>(event.c);
                    break;
            }
        }
        m_state.SetPad(event.a, state);
    }

    static uint32_t ButtonMessage(int button, bool down) {
        switch (button) {
            case 0:
                return down ? os::MESSAGE_LBUTTONDOWN : os::MESSAGE_LBUTTONUP;
            case 1:
                return down ? os::MESSAGE_RBUTTONDOWN : os::MESSAGE_RBUTTONUP;
            case 2:
                return down ? os::MESSAGE_MBUTTONDOWN : os::MESSAGE_MBUTTONUP;
            default:
                return os::MESSAGE_NONE;
        }
    }

    void CursorClient(int* x, int* y) const {
        *x = 0;
        *y = 0;
        if (!m_window) return;
        // The client point (0, 0) in screen coordinates is the offset to subtract. With the origin
        // at (100, 50), a cursor at screen (130, 90) is at client (30, 40). Without a window the
        // result stays (0, 0).
        int originX = 0, originY = 0;
        m_window->ClientToScreen(&originX, &originY);
        m_window->GetCursorScreenPosition(x, y);
        *x -= originX;
        *y -= originY;
    }

    void MoveCursorTo(int clientX, int clientY) {
        if (!m_window) return;
        // ClientToScreen converts in place, so it works on copies.
        int x = clientX, y = clientY;
        m_window->ClientToScreen(&x, &y);
        m_window->WarpCursor(x, y);
        if (m_state.Focused()) {
            // Read back from the window, so the message reports where the cursor is after the warp
            // and not merely where it was asked to go. Without the focus the cursor still moves,
            // but no message is posted.
            CursorClient(&clientX, &clientY);
            m_messages.Post(os::MESSAGE_MOUSEMOVE, 0, os::MakePointParam(clientX, clientY));
        }
    }

    void ForwardMessages() {
        os::Message message;
        // The queue is emptied even without a window, so undeliverable messages are dropped and do
        // not pile up.
        while (m_messages.Take(&message)) {
            if (m_window) m_window->PostMessage(message);
        }
    }

    // Not owned, and may be null; a window passed in has to outlive this object.
    os::Window* m_window;
    InputScript m_script;
    InputState m_state;
    os::MessageQueue m_messages;
    // Counts keyboard reads and is the time base of both scripts.
    uint32_t m_frame = 0;
    // Index of the next event to play; it never goes back, so each event plays once.
    int m_next = 0;
    // A script started by PlayScriptFromNow, its frames counted from m_laterStart.
    InputScript m_later;
    uint32_t m_laterStart = 0;
    int m_laterNext = 0;
};

}  // namespace

std::unique_ptr<InputDevices> MakeScriptedInputDevices(os::Window* window, const char* path) {
    return std::make_unique<ScriptedInputDevices>(window, path);
}

}  // namespace input
