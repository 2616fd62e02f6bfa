// The lobby window under the pointer: its check boxes carry the ready and lock
// flags of the lobby message, a boss picks the gang type on its box, a press on
// the colour label asks for the next gang colour, and a chat line typed into
// the window's edit is sent on Enter.
#include "net/client.h"
#include "net/gang_colours.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/lobby_panels.h"

namespace {

constexpr float kGangTypePitch = 89.0f;

// Whether the left button went down this frame (a press held over frames acts once).
bool NewPress(bool pressed) {
    static bool held = false;
    const bool fresh = pressed && !held;
    held = pressed;
    return fresh;
}

bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

// A check box's settled state (0 off, 1 on) into a flag; pressed states wait.
void CheckBoxFlag(CGUI* gui, int32_t slot, const char* caption, uint8_t* flag) {
    const CGUIControl* box = FindControl(gui, slot, caption);
    if (box && (box->state == 0 || box->state == 1)) *flag = uint8_t(box->state);
}

void SendTypedChat(CGUIWindow& window) {
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        CGUIControl& edit = window.controls[i];
        if (edit.kind != CONTROL_TEXTEDIT) continue;
        if (!edit.enterPressed) return;
        edit.enterPressed = 0;
        GuiPlayCue("Chat_Receive");
        SendChatMessage(edit.text);
        edit.text[0] = 0;
        edit.caret = 0;
        return;
    }
}

}  // namespace

void HandleLobbyInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed) {
    LobbyChoices& lobby = g_client.m_lobby;
    CheckBoxFlag(gui, slot, LOBBY_READY_CAPTION, &lobby.ready);
    CheckBoxFlag(gui, slot, LOBBY_LOCK_CAPTION, &lobby.lock);
    SendTypedChat(gui->m_windows[slot]);
    if (!NewPress(pressed)) return;
    if (LocalPlayerIsBoss() && !lobby.ready) {
        for (int32_t i = 0; i < LOBBY_GANG_TYPES; ++i)
            if (Inside(cursorX, cursorY, x + 8, y + 47 + kGangTypePitch * float(i), 117, 89))
                lobby.gangType = uint8_t(i);
    }
    if (Inside(cursorX, cursorY, x + 133, y + 248, 102, 13))
        lobby.requestedColour =
            uint8_t(lobby.requestedColour + 1 < NET_GANG_COLOUR_COUNT ? lobby.requestedColour + 1 : 0);
}
