// Typed characters and keys: the focused text edit, the chat line, the caret
// keys and Page Up / Page Down. Typed texts are never written to the log.
#include <cstring>

#include "devices/game_window.h"
#include "net/client.h"
#include "platform/input/key_codes.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

namespace {

constexpr int32_t kCharBackspace = 8;
constexpr int32_t kCharTab = 9;
constexpr int32_t kCharEnter = 13;
constexpr int32_t kCharEscape = 27;
constexpr int32_t kChatScrollLast = 63;
constexpr int32_t kClockStepMinutes = 3;

// Stops at the end of the buffer: a text without a terminator counts as size - 1, so the result is
// still a valid index into it.
int32_t Length(const char* text, int32_t size) {
    const void* end = std::memchr(text, 0, size_t(size));
    return end ? int32_t(static_cast<const char*>(end) - text) : size - 1;
}

// Carries one hour at most, which is enough for steps below 60 minutes. 23:58 plus 3 gives minute
// 61, so 1, and hour 24, so 0: 00:01. 00:01 minus 3 gives 23:58.
void StepClock(int32_t minutes) {
    WorldClock& clock = g_world.m_clock;
    clock.gameMinute += minutes;
    if (clock.gameMinute >= 60) {
        clock.gameMinute -= 60;
        ++clock.gameHour;
    } else if (clock.gameMinute < 0) {
        clock.gameMinute += 60;
        --clock.gameHour;
    }
    if (clock.gameHour > 23) clock.gameHour = 0;
    if (clock.gameHour < 0) clock.gameHour = 23;
}

}  // namespace

uint8_t GUITextFieldFocused() { return activeControl && activeControl->kind == CONTROL_TEXTEDIT ? 1 : 0; }

// Typing and Backspace work at the end of the text, and the caret follows them there. With no text
// edit focused the character is dropped.
void GUITextInputChar(CGUI*, int32_t character) {
    if (!GUITextFieldFocused()) return;
    CGUIControl& control = *activeControl;
    control.enterPressed = 0;
    const int32_t length = Length(control.text, GUI_TEXT_LENGTH);
    if (character == kCharBackspace) {
        if (length >= 1 && control.caret >= 1) {
            control.text[length - 1] = 0;
            control.caret = length - 1;
        }
        return;
    }
    // Enter adds nothing to the text; it raises a flag that stays up until the next character or
    // key reaches the focused edit.
    if (character == kCharEnter) {
        control.enterPressed = 1;
        control.caret = length;
        return;
    }
    if (character == kCharTab || character == kCharEscape) return;
    // Printable ASCII only. The limit has to leave room for two bytes, the new character and the
    // terminator behind it.
    if (character < 32 || character > 126 || length >= GUI_TYPED_TEXT_LIMIT) return;
    control.text[length] = char(character);
    control.text[length + 1] = 0;
    control.caret = length + 1;
}

// Edits the open chat line. Enter sends a text that isn't empty, to the chat in speak mode 0 and
// otherwise to the selected gangsters, and closes the line even when nothing was typed.
void ChatInputChar(CGUI* gui, int32_t character) {
    const int32_t length = Length(gui->m_chatBuffer, GUI_CHAT_LENGTH);
    if (character == kCharBackspace) {
        if (length > 0) gui->m_chatBuffer[length - 1] = 0;
        return;
    }
    if (character == kCharEnter) {
        if (length > 0) {
            if (chatSpeakMode == 0) {
                GuiPlayCue("Chat_Receive");
                SendChatMessage(gui->m_chatBuffer);
            } else {
                SpeakWithSelectedGangsters(gui->m_chatBuffer);
            }
        }
        // Cleared only after sending, because both ways of sending read this buffer.
        gui->m_chatBuffer[0] = 0;
        gui->m_chatOpen = 0;
        return;
    }
    if (character < 32 || character > 126 || length >= GUI_TYPED_TEXT_LIMIT) return;
    gui->m_chatBuffer[length] = char(character);
    gui->m_chatBuffer[length + 1] = 0;
}

// Page Up and Page Down act whether or not a text edit has the focus; the caret keys need one.
void GUIKeyDown(CGUI*, int32_t virtualKey) {
    if (virtualKey == input::VKEY_PRIOR || virtualKey == input::VKEY_NEXT) {
        const bool up = virtualKey == input::VKEY_PRIOR;
        // Connected, the page keys scroll the chat by one within 0 to 63; offline they move the
        // world clock by three minutes.
        if (g_client.IsConnected()) {
            ChatScrollOffset += up ? 1 : -1;
            if (ChatScrollOffset > kChatScrollLast) ChatScrollOffset = kChatScrollLast;
            if (ChatScrollOffset < 0) ChatScrollOffset = 0;
        } else {
            StepClock(up ? kClockStepMinutes : -kClockStepMinutes);
        }
    }
    if (!GUITextFieldFocused()) return;
    CGUIControl& control = *activeControl;
    control.enterPressed = 0;
    const int32_t length = Length(control.text, GUI_TEXT_LENGTH);
    if (virtualKey == input::VKEY_LEFT && control.caret > 0) --control.caret;
    if (virtualKey == input::VKEY_RIGHT && control.caret < length) ++control.caret;
    // A text that became shorter since the last key can leave the caret behind its end; this pulls
    // it back.
    if (control.caret > length) control.caret = length;
}

namespace {

// The window's routes carry no GUI pointer, so these forwarders take it from g_guiObject and drop
// the input while it is null.
void RouteKeyDown(int virtualKey) {
    if (g_guiObject) GUIKeyDown(g_guiObject, virtualKey);
}
void RouteChatChar(int character) {
    if (g_guiObject) ChatInputChar(g_guiObject, character);
}
void RouteTextChar(int character) {
    if (g_guiObject) GUITextInputChar(g_guiObject, character);
}
uint8_t RouteChatLineOpen() { return g_guiObject ? g_guiObject->m_chatOpen : 0; }

}  // namespace

// Stores the GUI before hooking up the routes that read it. GUITextFieldFocused is installed
// directly, since it looks only at activeControl.
void InstallGUIInputRoutes(CGUI* gui) {
    g_guiObject = gui;
    WindowInputRoutes& routes = g_windowsInterface.m_routes;
    routes.guiKeyDown = RouteKeyDown;
    routes.chatChar = RouteChatChar;
    routes.guiTextChar = RouteTextChar;
    routes.chatLineOpen = RouteChatLineOpen;
    routes.textFieldFocused = GUITextFieldFocused;
}
