/*
 * Chooses one input backend from the environment and the window; an empty BX_INPUT_SCRIPT counts
 * as unset, and a null window never reaches SDL.
 */
#include "platform/input/input.h"

#include <cstdlib>

#include "platform/os/window.h"

namespace input {

std::unique_ptr<InputDevices> MakeInputDevices(os::Window* window) {
    const char* script = std::getenv("BX_INPUT_SCRIPT");
    if (script && *script) return MakeScriptedInputDevices(window, script);
    if (window && window->NativeHandle()) return MakeSdlInputDevices(window);
    return MakeScriptedInputDevices(window, nullptr);
}

}  // namespace input
