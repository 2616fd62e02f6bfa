// Window slots: opening by title, the z-order, closing, placement after a change
// of display mode, and the controls a window holds.
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "render/preview_model.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"

// The control with the focus. CloseWindow resets it whichever window closes, so the focus does not
// stay on a control of a closed window.
CGUIControl* activeControl = nullptr;
double lastWindowAction = 0.0;
double lastControlClick = 0.0;
CGUI* g_guiObject = nullptr;

namespace {

// Windows are recognised by their exact title, so these must match the stored text, in which a
// doubled percent sign has become one.
constexpr const char* kLanLobbyTitle = "Brontax Online Local Network (LAN) Game Lobby";
constexpr const char* kGlobalLobbyTitle = "Brontax Online Online Global Lobby";

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < GUI_WINDOW_SLOTS; }

bool IsLobbyBar(const char* title) {
    return std::strcmp(title, kLanLobbyTitle) == 0 || std::strcmp(title, kGlobalLobbyTitle) == 0;
}

// Message boxes may stack up; any other title is held by one window at a time.
bool MayOpenTwice(const char* title) {
    return std::strcmp(title, "Message") == 0 || std::strcmp(title, "Urgent Message") == 0;
}

// Every open window other than `last` in slot order, then `last` (when given).
void PackZOrder(CGUI* gui, int32_t last) {
    // Entries not refilled below stay -1. With slots 0, 2 and 5 open and 2 as last, the result is
    // 0, 5, 2, then -1 to the end.
    for (int32_t& entry : gui->m_zOrder) entry = -1;
    int32_t at = 0;
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        if (slot != last && gui->m_windows[slot].openState != WINDOW_CLOSED) gui->m_zOrder[at++] = slot;
    }
    if (ValidSlot(last) && at < GUI_WINDOW_SLOTS) gui->m_zOrder[at] = last;
}

}  // namespace

// Copies with each doubled percent sign folded into one, so "50%% off" becomes "50% off". Null
// counts as an empty text, a long one is cut to outSize - 1 characters, and the result is
// terminated whenever outSize is above 0.
void CopyGuiText(char* out, int outSize, const char* text) {
    if (outSize <= 0) return;
    int at = 0;
    for (const char* p = text ? text : ""; *p && at < outSize - 1; ++p) {
        out[at++] = *p;
        if (p[0] == '%' && p[1] == '%') ++p;
    }
    out[at] = 0;
}

// Returns the new window's slot, or -1 when the title is already open (that window comes to the
// front instead) or no slot is free. AddControl and AddListItem refuse slot -1, so a caller that
// goes on filling the window changes nothing.
int32_t OpenWindowByTitle(CGUI* gui, int32_t width, int32_t height, const char* title, int32_t frameStyle) {
    lastControlClick = 0.0;
    gui->m_chatOpen = 0;
    char stored[GUI_TEXT_LENGTH];
    CopyGuiText(stored, sizeof(stored), title);
    if (!MayOpenTwice(stored)) {
        for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
            // The open state need not be tested here: CloseWindow replaces the title, so a closed
            // window is no longer found under its old one.
            if (std::strcmp(gui->m_windows[slot].title, stored) == 0) {
                BringWindowToFront(gui, slot);
                return -1;
            }
        }
    }
    int32_t slot = 0;
    while (slot < GUI_WINDOW_SLOTS && gui->m_windows[slot].openState != WINDOW_CLOSED) ++slot;
    if (slot == GUI_WINDOW_SLOTS) {
        WriteLog("CGUI::[No free window slot for '%s']", stored);
        return -1;
    }
    CGUIWindow& window = gui->m_windows[slot];
    std::memcpy(window.title, stored, sizeof(stored));
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    // Centred by default: a window 800 wide on a screen of 1920 starts at 960 - 400 = 560. The
    // titles below override this.
    window.x = w * 0.5f - width * 0.5f;
    window.y = h * 0.5f - height * 0.5f;
    if (IsLobbyBar(stored)) {
        window.x = 1;
        window.y = 1;
    } else if (std::strcmp(stored, "Who's Online") == 0) {
        window.x = float(w - 100);
        window.y = 20;
    } else if (std::strstr(stored, "Physics")) {
        window.x = float(w - 150);
        window.y = 25;
    } else if (std::strcmp(stored, "Main Menu") == 0) {
        // Lowered from the centre by 15% of the screen height, 162 pixels on a screen 1080 high.
        window.y += 0.15f * h;
    }
    window.width = float(width);
    window.height = float(height);
    window.openState = WINDOW_OPEN;
    window.frameStyle = frameStyle;
    window.fadeAlpha = 0;
    // Counted before the z-order is rebuilt, so that the entry at m_openCount - 1 is the window in
    // front, as TopWindow expects.
    ++gui->m_openCount;
    BringWindowToFront(gui, slot);
    // Keeps a window that fits the screen wholly on it: one 180 wide placed at w - 100 moves left
    // to w - 180.
    if (window.x < 0) window.x = 0;
    if (window.x > w - window.width) window.x = w - window.width;
    if (window.y < 0) window.y = 0;
    if (window.y > h - window.height) window.y = h - window.height;
    // Controls of the slot's previous window remain in the array; AddControl wipes each entry as
    // it reuses it.
    window.controlCount = 0;
    // Which window each click opened and closed: scripted runs check their road by it.
    WriteLog("CGUI::[Window '%s' opened]", stored);
    return slot;
}

// Only the given window's place is kept; the others fall back to slot order behind it. The cue
// stays silent in the editor.
void BringWindowToFront(CGUI* gui, int32_t slot) {
    if (!ValidSlot(slot)) return;
    PackZOrder(gui, slot);
    if (!GuiEditorMode()) GuiPlayCue("Menu_Window_Switch");
}

void CloseWindow(CGUI* gui, int32_t slot) {
    if (!ValidSlot(slot)) return;
    CGUIWindow& window = gui->m_windows[slot];
    // Closing a closed slot must do nothing, or m_openCount would drop twice for one window.
    if (window.openState == WINDOW_CLOSED) return;
    ClearLobbyHover();
    physicsEditorOpen = 0;
    activeControl = nullptr;
    if (window.frameStyle == MENU_WINDOW_CAR_DEALERSHIP_STYLE) ReleasePreviewModel();
    // Logged before the title is overwritten below.
    WriteLog("CGUI::[Window '%s' closed]", window.title);
    window.openState = WINDOW_CLOSED;
    std::snprintf(window.title, sizeof(window.title), "%s", GUI_EMPTY_TITLE);
    // The state is already closed and the count lowered here, because PackZOrder skips closed
    // slots and the entry at m_openCount is the first behind the open ones. Closing 1 of slots 0,
    // 1 and 3 gives 0, 3, 1.
    if (gui->m_openCount > 0) --gui->m_openCount;
    // The open windows in slot order; the closed slot behind the last of them.
    PackZOrder(gui, -1);
    if (gui->m_openCount < GUI_WINDOW_SLOTS) gui->m_zOrder[gui->m_openCount] = slot;
    GuiPlayCue("Menu_Window_Switch");
}

void CloseAllWindows(CGUI* gui) {
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        CloseWindow(gui, slot);
        gui->m_zOrder[slot] = -1;
    }
    // Closing leaves each closed slot behind the open ones; none is open now.
    for (int32_t& entry : gui->m_zOrder) entry = -1;
    // PickGroundUnderCursor does nothing while this flag is set.
    gui->m_menuActive = 0;
}

// Centres the open windows again for the current screen size. The lobby bars are skipped and keep
// their corner, which does not depend on that size.
void RepositionWindows(CGUI* gui) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    for (int32_t i = 0; i < gui->m_openCount && i < GUI_WINDOW_SLOTS; ++i) {
        int32_t slot = gui->m_zOrder[i];
        if (!ValidSlot(slot)) continue;
        CGUIWindow& window = gui->m_windows[slot];
        if (IsLobbyBar(window.title)) continue;
        window.x = float(w / 2) - window.width * 0.5f;
        window.y = float(h / 2) - window.height * 0.5f;
        if (std::strcmp(window.title, "Who's Online") == 0) {
            window.x = float(w - 100);
            window.y = 20;
        } else if (std::strcmp(window.title, "Main Menu") == 0) {
            window.y += 0.15f * h;
        }
    }
}

// Appends a control to an open window and returns 1, or 0 when the slot is invalid or closed or
// the window is full. The control's index is the order of adding.
int32_t AddControl(CGUI* gui, int32_t slot, int32_t state, const char* text, float x, float y, int32_t width,
                   int32_t kind, float lastItem, float spare, int32_t value) {
    if (!ValidSlot(slot) || gui->m_windows[slot].openState == WINDOW_CLOSED) return 0;
    CGUIWindow& window = gui->m_windows[slot];
    if (window.controlCount < 0 || window.controlCount >= GUI_CONTROL_SLOTS) {
        WriteLog("CGUI::[Window '%s' holds %d controls; control '%s' refused]", window.title, GUI_CONTROL_SLOTS,
                 text ? text : "");
        return 0;
    }
    CGUIControl& control = window.controls[window.controlCount++];
    // Clears what an earlier window left in this entry, such as its caret, Enter flag and list
    // items.
    std::memset(&control, 0, sizeof(control));
    control.x = x;
    control.y = y;
    control.kind = kind;
    CopyGuiText(control.text, sizeof(control.text), text);
    control.width = width;
    control.state = state;
    control.lastItem = lastItem;
    control.spare = spare;
    control.commandId = value;
    control.selection = float(value);
    // The meaning of spare depends on the kind: a dropdown takes it as its row count, cut to a
    // whole number, and a slider as its starting value.
    if (kind == CONTROL_DROPDOWN) control.dropRows = int32_t(spare);
    if (kind == CONTROL_SLIDER) control.sliderValue = spare;
    return 1;
}

// Fills the control added last, so a list's items must be added before the window's next control.
int32_t AddListItem(CGUI* gui, int32_t slot, int32_t item, const char* text) {
    if (!ValidSlot(slot)) return 0;
    CGUIWindow& window = gui->m_windows[slot];
    // A full window is accepted here, unlike in AddControl, because the index used is controlCount
    // - 1.
    if (window.controlCount < 1 || window.controlCount > GUI_CONTROL_SLOTS) return 0;
    CGUIControl& control = window.controls[window.controlCount - 1];
    if (item < 0 || item >= GUI_LIST_ITEMS) {
        WriteLog("CGUI::[List '%s' holds %d items; item %d refused]", control.text, GUI_LIST_ITEMS, item);
        return 0;
    }
    CopyGuiText(control.items[item], sizeof(control.items[item]), text);
    // Holds the item written last, not the highest one, so items belong in ascending order: 0, 1,
    // 2 leaves 2, while 2, 1, 0 would leave 0.
    control.lastItem = float(item);
    return 1;
}

int32_t FindControlByText(const CGUI* gui, int32_t slot, const char* text) {
    if (!ValidSlot(slot) || !text) return -1;
    const CGUIWindow& window = gui->m_windows[slot];
    for (int32_t i = 0; i < GUI_CONTROL_SLOTS; ++i) {
        if (std::strcmp(window.controls[i].text, text) == 0) return i;
    }
    return -1;
}

// The pointer leads into the window's own controls, so it should not be kept once the slot may be
// reused by another window.
CGUIControl* FindControl(CGUI* gui, int32_t slot, const char* text) {
    int32_t index = FindControlByText(gui, slot, text);
    return index < 0 ? nullptr : &gui->m_windows[slot].controls[index];
}

// When several message boxes share the title, the one in the lowest slot is returned, not the one
// in front.
int32_t FindOpenWindow(const CGUI* gui, const char* title) {
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        const CGUIWindow& window = gui->m_windows[slot];
        if (window.openState != WINDOW_CLOSED && std::strcmp(window.title, title) == 0) return slot;
    }
    return -1;
}

// The front window is the last of the first m_openCount entries. The entry is checked again before
// use, and -1 means there is none.
int32_t TopWindow(const CGUI* gui) {
    if (gui->m_openCount <= 0 || gui->m_openCount > GUI_WINDOW_SLOTS) return -1;
    int32_t slot = gui->m_zOrder[gui->m_openCount - 1];
    return ValidSlot(slot) && gui->m_windows[slot].openState != WINDOW_CLOSED ? slot : -1;
}

// The lines form a ring: once it is full, m_logNext points at the oldest line, which the next call
// overwrites. An index out of range starts again at 0.
void GuiLog(CGUI* gui, const char* text) {
    WriteLog("CGUI::[%s]", text);
    if (gui->m_logNext < 0 || gui->m_logNext >= GUI_LOG_LINES) gui->m_logNext = 0;
    std::snprintf(gui->m_logLines[gui->m_logNext], GUI_LOG_LINE_LENGTH, "%s", text);
    gui->m_logNext = (gui->m_logNext + 1) % GUI_LOG_LINES;
}
