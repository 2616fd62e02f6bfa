// Keyboard, mouse and pads of the desktop window through SDL2. Keys and buttons
// are read as they stand at the moment of the read; movement and wheel are
// gathered from the window's events by an event watch between reads. Pads are
// SDL game controllers, given the user slots 0..3 in the order they appear.
#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/input/input.h"
#include "platform/input/input_state.h"
#include "platform/input/key_codes.h"
#include "platform/input/pad_units.h"
#include "platform/os/events.h"
#include "platform/os/events_sdl.h"
#include "platform/os/log_sink.h"
#include "platform/os/window.h"

namespace input {

namespace {

// SDL numbers buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons;
// DirectInput 0 left, 1 right, 2 middle, then the rest.
int ButtonIndex(int sdlButton) {
    // SDL button 4 becomes index 3 and button 8 becomes index 7. Other numbers, 0 and 9 among
    // them, give -1, so a caller has to test the sign before indexing.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return sdlButton >= 4 && sdlButton <= 8 ? sdlButton - 1 : -1;
    }
}

// SDL runs the event watch on the thread that pumps or pushes an event, so m_mutex guards m_state
// and the pointer tracking fields. The watch takes that mutex itself and the mutex is not
// recursive: SDL_PumpEvents must be called before locking, or the thread would wait on itself.
class SdlInputDevices final : public InputDevices {
public:
    // A null window leaves m_window null; keyboard and mouse reads then answer NoDevice, and with
    // m_padsStarted still false no pad is opened. The watch is added last, when the state it
    // writes to is ready.
    explicit SdlInputDevices(os::Window* window) {
        m_window = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
        if (!m_window) {
            os::Log("SdlInput: no desktop window: no keyboard and no mouse");
            return;
        }
        m_windowId = SDL_GetWindowID(m_window);
        // SDL counts subsystem starts, so the destructor has to undo a successful one. A failure
        // here costs the pads alone; keyboard and mouse go on working.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            m_padsStarted = true;
        } else {
            os::Log("SdlInput: game controllers unavailable: %s", SDL_GetError());
        }
        // The window may have gained focus before the watch existed, and no event would report
        // that again, so the starting value is asked for.
        m_state.SetFocus(SDL_GetKeyboardFocus() == m_window);
        SDL_AddEventWatch(&SdlInputDevices::Watch, this);
    }

    ~SdlInputDevices() override {
        // Without a window the constructor returned before registering or opening anything.
        if (!m_window) return;
        // The watch goes first so that no event reaches the object while it is torn down. SDL
        // finds the entry by the same function and pointer pair that was added. Pads are closed
        // before their subsystem is shut.
        SDL_DelEventWatch(&SdlInputDevices::Watch, this);
        for (Controller& controller : m_controllers) {
            if (controller.handle) SDL_GameControllerClose(controller.handle);
        }
        if (m_padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool HasKeyboard() const override { return m_window != nullptr; }
    bool HasMouse() const override { return m_window != nullptr; }

    // Can turn focus on when SDL already reports it for this window, but leaves turning it off to
    // the focus-lost event. Tracking restarts with it, so the first motion afterwards sets a base
    // position and adds no movement.
    bool Acquire() override {
        if (!m_window) return false;
        SDL_PumpEvents();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state.Focused() && SDL_GetKeyboardFocus() == m_window) {
            m_state.SetFocus(true);
            m_tracking = false;
        }
        return m_state.Focused();
    }

    // The array is cleared before any early return, so a caller that ignores the result sees every
    // key up.
    ReadResult ReadKeyboard(uint8_t keys[kKeyCount]) override {
        std::memset(keys, 0, kKeyCount);
        if (!m_window) return ReadResult::NoDevice;
        SDL_PumpEvents();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state.Focused()) return ReadResult::Lost;
        int count = 0;
        // SDL owns this array and indexes it by scancode, whose values are USB keyboard usages.
        // Usages that map to KEY_NONE are skipped.
        const Uint8* held = SDL_GetKeyboardState(&count);
        for (int usage = 0; usage < count; ++usage) {
            if (!held[usage]) continue;
            uint8_t code = KeyCodeFromUsage(usage);
            if (code != KEY_NONE) keys[code] = kPressed;
        }
        return ReadResult::Ok;
    }

    // Combines two sources: m_state supplies the gathered movement and wheel and decides the
    // result, then the buttons are added from SDL's current state. A result other than Ok returns
    // before the buttons are looked at.
    ReadResult ReadMouse(MouseState* mouse) override {
        std::memset(mouse, 0, sizeof(*mouse));
        if (!m_window) return ReadResult::NoDevice;
        SDL_PumpEvents();
        std::lock_guard<std::mutex> lock(m_mutex);
        ReadResult result = m_state.ReadMouse(mouse);
        if (result != ReadResult::Ok) return result;
        Uint32 held = SDL_GetMouseState(nullptr, nullptr);
        for (int sdlButton = 1; sdlButton <= 8; ++sdlButton) {
            int index = ButtonIndex(sdlButton);
            // SDL_BUTTON(n) is the bit 1 << (n - 1). The right button, number 3, is tested with
            // mask 4 and lands in buttons[1].
            if (index >= 0 && (held & SDL_BUTTON(sdlButton))) mouse->buttons[index] = kPressed;
        }
        return ReadResult::Ok;
    }

    // Devices are scanned just when slot 0 is read, so a caller polling 0 to 3 pays for one scan a
    // round, and pads come and go only if slot 0 is polled. The scan runs before the lock because
    // SyncControllers takes the mutex itself.
    uint32_t ReadPad(int index, PadReading* reading) override {
        if (index == 0) SyncControllers();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= 0 && index < kPadCount && m_controllers[index].handle) {
            m_state.SetPad(index, ReadController(m_controllers[index].handle));
        }
        return m_state.ReadPad(index, reading);
    }

private:
    // A null handle marks a free slot. The id is SDL's instance id, which stays with a pad while
    // it is plugged in, unlike its device index.
    struct Controller {
        SDL_GameController* handle;
        SDL_JoystickID id;
    };

    // SDL ignores what an event watch returns; the event stays in the queue for the rest of the
    // program.
    static int Watch(void* self, SDL_Event* event) {
        static_cast<SdlInputDevices*>(self)->Take(*event);
        return 1;
    }

    void Take(const SDL_Event& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A cursor warp made by the program becomes the new base position instead of movement.
        // After a warp to x 400, a motion event at 405 adds 5, wherever the pointer was before.
        if (event.type == os::SdlCursorWarpEventType()) {
            if (event.user.windowID != m_windowId) return;
            m_lastX = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1));
            m_lastY = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data2));
            m_tracking = true;
            return;
        }
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.windowID != m_windowId) break;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_state.SetFocus(false);
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m_state.SetFocus(true);
                // Re-entering or regaining the window starts tracking afresh, so the
                // jump from where the pointer left is not counted as movement.
                if (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    m_tracking = false;
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.windowID != m_windowId) break;
                // In relative mode the pointer is held in place and SDL's own deltas carry the
                // movement; otherwise it is the difference between positions. With tracking off,
                // an event at x 100 just records it, and the next at 107 adds 7.
                if (SDL_GetRelativeMouseMode()) {
                    m_state.AddMotion(event.motion.xrel, event.motion.yrel);
                } else {
                    if (m_tracking) m_state.AddMotion(event.motion.x - m_lastX, event.motion.y - m_lastY);
                    m_lastX = event.motion.x;
                    m_lastY = event.motion.y;
                    m_tracking = true;
                }
                break;
            case SDL_MOUSEWHEEL: {
                if (event.wheel.windowID != m_windowId) break;
                // A flipped wheel reports its amount with the opposite sign, so y of -1 with the
                // flag counts as +1 notch.
                int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                m_state.AddWheel(notches * os::kWheelUnitsPerNotch);
                break;
            }
            default:
                break;
        }
    }

    // Detached pads are released before new ones are sought, so a slot freed here can be filled in
    // the same call. The mutex is held just for the m_state changes.
    void SyncControllers() {
        if (!m_padsStarted) return;
        for (int slot = 0; slot < kPadCount; ++slot) {
            Controller& controller = m_controllers[slot];
            if (controller.handle && !SDL_GameControllerGetAttached(controller.handle)) {
                os::Log("SdlInput: pad %d disconnected", slot);
                SDL_GameControllerClose(controller.handle);
                controller = Controller{nullptr, -1};
                std::lock_guard<std::mutex> lock(m_mutex);
                m_state.ConnectPad(slot, false);
            }
        }
        int count = SDL_NumJoysticks();
        for (int device = 0; device < count; ++device) {
            if (!SDL_IsGameController(device)) continue;
            // Device indexes shift as pads come and go, so the instance id decides whether a pad
            // already has a slot.
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
            int freeSlot = -1;
            bool known = false;
            for (int slot = 0; slot < kPadCount; ++slot) {
                if (m_controllers[slot].handle && m_controllers[slot].id == id) known = true;
                if (!m_controllers[slot].handle && freeSlot < 0) freeSlot = slot;
            }
            // With four pads held, a further one is passed over and looked at again on the next
            // scan, when a slot may be free.
            if (known || freeSlot < 0) continue;
            SDL_GameController* handle = SDL_GameControllerOpen(device);
            if (!handle) {
                os::Log("SdlInput: unable to open game controller %d: %s", device, SDL_GetError());
                continue;
            }
            m_controllers[freeSlot] = Controller{handle, id};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_state.ConnectPad(freeSlot, true);
            }
            const char* name = SDL_GameControllerName(handle);
            os::Log("SdlInput: pad %d is '%s'", freeSlot, name ? name : "unnamed");
        }
    }

    static PadState ReadController(SDL_GameController* handle) {
        static const struct {
            SDL_GameControllerButton button;
            uint16_t bit;
        } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_START, PAD_START},
            {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_THUMB},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_THUMB},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_A, PAD_A},
            {SDL_CONTROLLER_BUTTON_B, PAD_B},
            {SDL_CONTROLLER_BUTTON_X, PAD_X},
            {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
        };
        PadState state = {};
        for (const auto& button : kButtons) {
            if (SDL_GameControllerGetButton(handle, button.button)) state.buttons |= button.bit;
        }
        state.leftTrigger = TriggerFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        state.rightTrigger = TriggerFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // SDL's vertical axes grow downward and its horizontal ones to the right; the second
        // argument tells the two kinds apart.
        state.thumbLX = ThumbFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_LEFTX), false);
        state.thumbLY = ThumbFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_LEFTY), true);
        state.thumbRX = ThumbFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_RIGHTX), false);
        state.thumbRY = ThumbFromAxis(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_RIGHTY), true);
        return state;
    }

    SDL_Window* m_window = nullptr;
    uint32_t m_windowId = 0;
    bool m_padsStarted = false;
    std::mutex m_mutex;
    InputState m_state;
    // True while m_lastX and m_lastY hold a position that the next motion event may be measured
    // from.
    bool m_tracking = false;
    int m_lastX = 0;
    int m_lastY = 0;
    Controller m_controllers[kPadCount] = {{nullptr, -1}, {nullptr, -1}, {nullptr, -1}, {nullptr, -1}};
};

}  // namespace

// Returns an object even for a null window. The window is not owned.
std::unique_ptr<InputDevices> MakeSdlInputDevices(os::Window* window) {
    return std::make_unique<SdlInputDevices>(window);
}

}  // namespace input
