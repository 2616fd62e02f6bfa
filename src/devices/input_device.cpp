/*
 * Opens one set of input devices for the program's window and copies their state into plain
 * buffers on each poll. Init comes first: the keyboard and mouse polls read nothing until it has
 * raised that device's flag. Release drops the set and both flags together, so a raised flag means
 * m_devices is not null.
 */
#include "devices/input_device.h"

#include <cstring>

#include "base/log.h"
#include "devices/game_window.h"
#include "platform/os/window.h"

CDirectInput g_directInput;

// A false return can leave part of the set working: when only the mouse is missing, m_keyboard is
// already true and PollKeyboard keeps reading, and the pads are polled as long as m_devices
// exists.
bool CDirectInput::Init() {
    WriteLog("CDirectInput::[Initializing DirectInput]");
    WriteLog("CDirectInput::[  Creating DirectInput8 Interface]");
    m_devices.reset();
    m_keyboard = false;
    m_mouseDevice = false;
    os::Window* window = g_windowsInterface.GetWindow();
    m_devices = input::MakeInputDevices(window);
    if (!m_devices) {
        ReportError("Unable to create DirectInput8 Interface!");
        return false;
    }

    WriteLog("CDirectInput::[  Creating DirectInput keyboard device]");
    if (!m_devices->HasKeyboard()) {
        ReportError("Unable to create keyboard device!");
        return false;
    }
    // The devices read only while the program's window is in the foreground.
    if (!window || !window->IsCreated()) {
        ReportError("Unable to set keyboard cooperative level(2)!");
        return false;
    }
    m_keyboard = true;
    m_devices->Acquire();

    WriteLog("CDirectInput::[  Creating DirectInput mouse device]");
    if (!m_devices->HasMouse()) {
        ReportError("Unable to create mouse device!");
        return false;
    }
    m_mouseDevice = true;
    m_devices->Acquire();

    std::memset(m_pads, 0, sizeof(m_pads));
    return true;
}

bool CDirectInput::PollKeyboard() {
    if (!m_keyboard) {
        // Set-up already reported the missing device; say it once more in the log,
        // not on every frame.
        if (!m_missingKeyboardLogged) {
            WriteLog("CDirectInput::[DirectInput keyboard device is corrupt!]");
            m_missingKeyboardLogged = true;
        }
        return false;
    }
    std::memset(m_keys, 0, sizeof(m_keys));
    if (m_devices->ReadKeyboard(m_keys) == input::ReadResult::Ok) return true;
    // Lost (the window is in the background): every key reads up this frame and
    // the device is taken back as soon as the window has the focus again.
    std::memset(m_keys, 0, sizeof(m_keys));
    m_devices->Acquire();
    return false;
}

bool CDirectInput::PollMouse() {
    if (!m_mouseDevice) {
        if (!m_missingMouseLogged) {
            WriteLog("CDirectInput::[DirectInput mouse device is corrupt!]");
            m_missingMouseLogged = true;
        }
        return false;
    }
    std::memset(&m_mouse, 0, sizeof(m_mouse));
    if (m_devices->ReadMouse(&m_mouse) == input::ReadResult::Ok) return true;
    // Movement and wheel go to zero along with the buttons, so a lost mouse neither drifts nor
    // keeps a button held.
    std::memset(&m_mouse, 0, sizeof(m_mouse));
    m_devices->Acquire();
    return false;
}

void CDirectInput::PollGamepads() {
    for (int index = 0; index < INPUT_PAD_COUNT; ++index) {
        GamepadRecord& pad = m_pads[index];
        // Kept so a reader can tell a press from a hold: a button set in current but clear in
        // previous went down since the last poll. After Release, the first poll still has the last
        // reading in previous; the second has zeros in both.
        pad.previous = pad.current;
        if (m_devices) {
            pad.result = m_devices->ReadPad(index, &pad.current);
        } else {
            std::memset(&pad.current, 0, sizeof(pad.current));
            pad.result = input::kPadNotConnected;
        }
    }
}

void CDirectInput::Release() {
    WriteLog("CDirectInput::[Deleting all DirectInput memory]");
    m_devices.reset();
    m_keyboard = false;
    m_mouseDevice = false;
}

void CDirectInput::SetCursorPosition(int32_t x, int32_t y) { g_windowsInterface.SetCursorScreenPosition(x, y); }

// False before Init and after Release, without looking at the path.
bool CDirectInput::PlayInputScript(const char* path) { return m_devices && m_devices->PlayScriptFromNow(path); }
