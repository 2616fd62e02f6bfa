/*
 * Sorts SDL events by type and turns them into messages on the caller's queue. Window-bound events
 * are dropped unless they carry the given window id; SDL_QUIT has no window and always passes. Key
 * and text events go on to the translators of events.h, while window and mouse events are packed
 * and posted here.
 */
#include "platform/os/events_sdl.h"

namespace os {

namespace {

// SDL key codes for letters and digits are their lower-case character values; for any other key 0
// tells the translator that the layout gives no such character.
int LayoutChar(SDL_Keycode sym) {
    if ((sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9')) return static_cast<int>(sym);
    return 0;
}

uint32_t ButtonMessage(uint8_t button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return down ? MESSAGE_LBUTTONDOWN : MESSAGE_LBUTTONUP;
        case SDL_BUTTON_RIGHT:
            return down ? MESSAGE_RBUTTONDOWN : MESSAGE_RBUTTONUP;
        case SDL_BUTTON_MIDDLE:
            return down ? MESSAGE_MBUTTONDOWN : MESSAGE_MBUTTONUP;
        default:
            return MESSAGE_NONE;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& event, MessageQueue& queue) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL sends this event for size changes by the program as well as by the user.
            // Handling SDL_WINDOWEVENT_RESIZED too would report a user's resize twice.
            queue.Post(MESSAGE_SIZE, 0, MakePointParam(event.data1, event.data2));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queue.Post(MESSAGE_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queue.Post(MESSAGE_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            queue.Post(MESSAGE_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event, uint32_t windowId, MessageQueue& queue) {
    switch (event.type) {
        case SDL_QUIT:
            // A quit request from outside (a signal): handled as a close request.
            queue.Post(MESSAGE_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == windowId) TranslateWindowEvent(event.window, queue);
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID != windowId) break;
            // SDL scancodes follow the USB keyboard usage numbers, so they serve directly as the
            // usage.
            TranslateKeyDown(queue, event.key.keysym.scancode, LayoutChar(event.key.keysym.sym), event.key.repeat != 0);
            break;
        case SDL_KEYUP:
            if (event.key.windowID != windowId) break;
            TranslateKeyUp(queue, event.key.keysym.scancode, LayoutChar(event.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            if (event.text.windowID != windowId) break;
            TranslateText(queue, event.text.text, static_cast<int>(sizeof(event.text.text)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID != windowId) break;
            queue.Post(MESSAGE_MOUSEMOVE, 0, MakePointParam(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != windowId) break;
            uint32_t code = ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            if (code != MESSAGE_NONE) queue.Post(code, 0, MakePointParam(event.button.x, event.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.windowID != windowId) break;
            int units = event.wheel.y * kWheelUnitsPerNotch;
            // A flipped wheel reports the opposite sign; negating it gives both settings the same
            // meaning.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) units = -units;
            if (units == 0) break;
            // The message has 16 bits for the units: 300 notches make 36000, which would wrap to a
            // negative turn without the limit.
            if (units > 32767) units = 32767;
            if (units < -32768) units = -32768;
            int x = 0, y = 0;
            // The wheel message carries the pointer's desktop position, read now, unlike the
            // client coordinates of the other mouse messages.
            SDL_GetGlobalMouseState(&x, &y);
            // Passing through uint16_t keeps a negative turn out of the upper bits: one notch back
            // is -120, or 0xFF88, and wParam becomes 0xFF880000.
            uint64_t high = static_cast<uint16_t>(static_cast<int16_t>(units));
            queue.Post(MESSAGE_MOUSEWHEEL, high << 16, MakePointParam(x, y));
            break;
        }
        default:
            break;
    }
}

uint32_t SdlCursorWarpEventType() {
    // Registered on the first call only; each further registration would take a new number, and
    // pusher and reader would no longer agree.
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace os
