// The controls and panels of the top window under the pointer: buttons run their
// command on release, check boxes toggle, text edits take the focus, drop-downs
// open and pick, sliders drag; the panels that carry settings copy them out.
#include <cstdio>
#include <cstring>

#include "base/console_variables.h"
#include "base/random_seed.h"
#include "base/settings_files.h"
#include "net/master_client.h"
#include "ui/file_browser.h"
#include "ui/game_panels.h"
#include "ui/gang_panel_input.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/lobby_panels.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/online_services.h"
#include "ui/server_browser.h"

namespace {

// HandleGUIMouse walks one window's controls in array order and passes each to a handler chosen by
// its kind, with one Pointer reading shared by all of them. A handler keeps its progress between
// frames in the control's state, so a press, a release and a drag are told apart without a
// separate event queue. lastControlClick spaces out clicks between drop-downs and buttons, and
// activeControl names the edit or slider that holds the input until the next pass. A handler that
// returns false ends the walk, because its command or panel may have closed or refilled the
// window. Panels look up neighbouring controls by caption and copy their values to console
// variables and globals.
constexpr double kControlGuardMs = 450.0;
constexpr double kButtonGuardMs = 500.0;
constexpr double kDropDownGuardMs = 300.0;
constexpr float kButtonHeight = 20.0f;
constexpr float kMapPointRadius = 60.0f;
constexpr double kMapFlashPauseMs = 5000.0;
constexpr double kMapFlashMs = 100.0;
constexpr int kMapFlashChance = 55;
constexpr int kLoginNameMin = 4;
constexpr int kLoginSecretMin = 5;

struct Pointer {
    float x, y;
    bool left;
    double now;
    // Horizontal cursor travel since the last frame, taken from m_cursorDelta; UpdateGUIInput has
    // to write that before HandleGUIMouse runs, or sliders drag by an old distance.
    float dx;
};

// All four edges count as inside, so two boxes that touch share their border line and code that
// tests both must settle which one wins.
bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

// What tells whether a command changed the window under the pointer.
struct WindowSnapshot {
    int32_t openState;
    int32_t openCount;
    int32_t top;
    // A copy, not a pointer: the command may overwrite the window's own title, and the comparison
    // needs the text from before.
    char title[GUI_TEXT_LENGTH];
};

WindowSnapshot Snapshot(const CGUI* gui, int32_t slot) {
    WindowSnapshot s{};
    s.openState = gui->m_windows[slot].openState;
    s.openCount = gui->m_openCount;
    s.top = TopWindow(gui);
    std::memcpy(s.title, gui->m_windows[slot].title, sizeof(s.title));
    return s;
}

bool Same(const WindowSnapshot& a, const WindowSnapshot& b) {
    return a.openState == b.openState && a.openCount == b.openCount && a.top == b.top &&
           std::strcmp(a.title, b.title) == 0;
}

// False when the window's handling ends for this frame.
bool Button(CGUI* gui, int32_t slot, CGUIControl& c, float x, float y, const Pointer& p) {
    // The button is armed by its held level, not by a fresh press, so sliding onto it arms it and
    // sliding off disarms it. State 2 is the disabled state: it skips this block and then leaves
    // at the state test below. The 500 ms guard keeps a click on a drop-down's list from also
    // arming a button.
    if (p.left && c.state != 2 && p.now - lastControlClick >= kButtonGuardMs) {
        if (Inside(p.x, p.y, x, y, float(c.width), kButtonHeight)) {
            if (c.state != 1) GuiPlayCue("Menu_Button_Click");
            c.state = 1;
        } else {
            c.state = 0;
        }
        return true;
    }
    if (c.state != 1) return true;
    // Cleared before the command runs, since the command may refill this slot, and c would then
    // refer to a control of the new contents.
    c.state = 0;
    const WindowSnapshot before = Snapshot(gui, slot);
    ExecuteMenuCommand(gui, c.commandId, int32_t(c.lastItem));
    return Same(before, Snapshot(gui, slot));
}

// States 0 and 1 are off and on; 2 and 3 are the same two with a press in progress. The value
// flips on release, so holding the button for many frames toggles once: 0 becomes 2 while held,
// then 1.
void CheckBox(CGUIControl& c, float x, float y, const Pointer& p) {
    if (p.left) {
        if (Inside(p.x, p.y, x, y, 12, 12)) {
            if (c.state == 0)
                c.state = 2;
            else if (c.state == 1)
                c.state = 3;
        }
    } else if (c.state == 2) {
        GuiPlayCue("Menu_Check_Box_On");
        c.state = 1;
    } else if (c.state == 3) {
        GuiPlayCue("Menu_Check_Box_Off");
        c.state = 0;
    }
    // Applied after the toggle in each pass, so in LAN-only mode a click can't leave this box off.
    if (lanOnlyMode && std::strcmp(c.text, "Search Only For LAN Games") == 0) c.state = 1;
}

void TextEdit(CGUIControl& c, float x, float y, const Pointer& p) {
    if (p.left) {
        if (Inside(p.x, p.y, x, y, float(c.width), kButtonHeight)) {
            c.state = 1;
            // The caret goes behind the last character; strnlen stops at the buffer's end if the
            // text has no terminator.
            c.caret = int32_t(strnlen(c.text, sizeof(c.text)));
        } else {
            c.state = 0;
        }
    }
    if (c.state == 1) {
        // HandleGUIMouse clears activeControl at the start of a pass, so a focused edit has to
        // claim it again each time.
        activeControl = &c;
        if (std::strcmp(c.text, "Type chat here") == 0) c.text[0] = 0;
    }
}

int32_t Items(const CGUIControl& c) {
    // lastItem is an index, so 4 means five rows and a list 75 pixels high, and -1 means an empty
    // list. The upper clamp keeps a bad value from running past GUI_LIST_ITEMS.
    int32_t n = int32_t(c.lastItem) + 1;
    return n < 0 ? 0 : (n > GUI_LIST_ITEMS ? GUI_LIST_ITEMS : n);
}

// False when the window's handling ends for this frame.
bool DropDown(CGUIWindow& window, int32_t index, float x, float y, const Pointer& p) {
    CGUIControl& c = window.controls[index];
    if (p.left) {
        // The arrow box at the right end opens the list; pressing it while the list is open leaves
        // it open, so the press that opened it may be held for several frames without closing it
        // again.
        if (Inside(p.x, p.y, x + c.width - 20, y + 5, 16, 18)) {
            if (c.state != 1 && p.now - lastControlClick > kDropDownGuardMs) {
                GuiPlayCue("Menu_Combobox_Click");
                c.state = 1;
                lastControlClick = p.now;
                // Opening one list closes the others and takes the focus from text edits. Check
                // boxes are left out because their state is their value, and clearing it would
                // switch them off.
                for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i)
                    if (i != index && window.controls[i].kind != CONTROL_CHECKBOX) window.controls[i].state = 0;
                return false;
            }
        } else if (c.state == 1 && Inside(p.x, p.y, x + 5, y + 28, float(c.width), 15.0f * Items(c))) {
            // The row was already chosen by hovering, so the press just closes the list. Returning
            // false keeps the same press from reaching later controls that lie beneath the list.
            lastControlClick = p.now;
            c.state = 0;
            return false;
        } else {
            c.state = 0;
        }
        return true;
    }
    if (c.state == 1) {
        // While the list is open and the button is up, the selection follows the pointer. Rows are
        // 15 pixels high: 40 pixels below the list's top lies in row 2, which spans 30 to 45. On a
        // shared border the later row wins. The time stamp also holds buttons off for 500 ms after
        // the pointer leaves the list.
        for (int32_t k = 0; k < Items(c); ++k) {
            if (Inside(p.x, p.y, x + 5, y + 28 + 15.0f * k, float(c.width), 15)) {
                c.selection = float(k);
                lastControlClick = p.now;
            }
        }
    }
    return true;
}

void Slider(CGUIControl& c, float x, float y, const Pointer& p) {
    if (!p.left) {
        c.state = 0;
        return;
    }
    if (c.state == 1) {
        // The value moves by travel over width: 10 pixels on a slider 200 wide adds 0.05. The
        // width test avoids a division by zero.
        if (c.width > 0) c.sliderValue += p.dx / float(c.width);
        if (c.sliderValue < 0) c.sliderValue = 0;
        if (c.sliderValue > 1) c.sliderValue = 1;
        activeControl = &c;
    }
    // Tested after the drag step, so the frame that grabs the handle doesn't move it. Once
    // grabbed, the drag goes on until release even when the pointer leaves the handle.
    if (Inside(p.x, p.y, x + c.width * c.sliderValue - 5, y - 5, 9, 18)) c.state = 1;
}

// False when the window's handling ends for this frame.
// The picker's background flashes for 100 ms, at a chance of 1 in 55 a frame
// once 5 s have passed since the last flash.
void MapPickerFlash(double now) {
    static double lastFlash = 0.0;
    // If the clock has gone back, the stamp follows it, so the differences below don't turn
    // negative.
    if (now < lastFlash) lastFlash = now;
    if (now - lastFlash >= kMapFlashPauseMs && CosmeticRandom() % kMapFlashChance == 0) lastFlash = now;
    // The test against 0 keeps the initial stamp from counting as a flash during the clock's first
    // 100 ms.
    mapPickerFlash = lastFlash > 0.0 && now - lastFlash < kMapFlashMs ? 1 : 0;
}

bool MapPicker(CGUI* gui, const CGUIWindow& window, const Pointer& p) {
    MapPickerFlash(p.now);
    mapPointHoveredBefore = mapPointHovered;
    mapPointPickedBefore = mapPointPicked;
    mapPointHovered = MAP_POINT_NONE;
    for (int i = 0; i < MAP_PICKER_POINTS; ++i) {
        const float dx = p.x - (window.x + MapPickerPoints[i][0] + 64),
                    dy = p.y - (window.y + MapPickerPoints[i][1] + 64);
        // Squared lengths are compared, which saves a square root. Where two circles overlap, the
        // point with the higher index wins.
        if (dx * dx + dy * dy <= kMapPointRadius * kMapPointRadius) mapPointHovered = uint8_t(i);
    }
    if (p.left && mapPointHovered != MAP_POINT_NONE) mapPointPicked = mapPointHovered;
    // The command runs when the choice changes, so holding the button on a point, or clicking it
    // again, doesn't repeat it.
    if (mapPointPicked == mapPointPickedBefore) return true;
    ExecuteMenuCommand(gui, MENU_COMMAND_MAP_SELECTION, 0);
    GuiWait(400);
    return false;
}

float SliderOf(CGUI* gui, int32_t slot, const char* caption) {
    const CGUIControl* c = FindControl(gui, slot, caption);
    // A missing slider reads as 0, which DisplaySettings lifts to its floor of 25 but the audio
    // panel stores as volume 0.
    return c ? c->sliderValue : 0.0f;
}

void DisplaySettings(CGUI* gui, int32_t slot) {
    // The slider's 0 to 1 becomes 25 to 100: 0.6 gives 60, while 0.1 gives 10 and is raised to 25.
    float distance = 100.0f * SliderOf(gui, slot, "-         View Distance         +");
    if (distance > 100.0f) distance = 100.0f;
    if (distance < 25.0f) distance = 25.0f;
    ConsoleVariables[GV_VIEWDISTANCE].value = distance;
}

void MultiplayerMenu(CGUI* gui, int32_t slot) {
    CGUIWindow& window = gui->m_windows[slot];
    const CGUIControl* name = nullptr;
    const CGUIControl* secret = nullptr;
    // The first text edit in array order is taken as the name and the second as the secret, so
    // reordering the window's controls would swap them.
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        if (window.controls[i].kind != CONTROL_TEXTEDIT) continue;
        if (!name)
            name = &window.controls[i];
        else if (!secret)
            secret = &window.controls[i];
    }
    CGUIControl* login = FindControl(gui, slot, "Log-In to Global Lobby");
    if (!login || !name || !secret) return;
    std::snprintf(MasterLoginUser, sizeof(MasterLoginUser), "%.31s", name->text);
    std::snprintf(MasterLoginPassword, sizeof(MasterLoginPassword), "%.31s", secret->text);
    const bool ready = strnlen(name->text, sizeof(name->text)) >= size_t(kLoginNameMin) &&
                       strnlen(secret->text, sizeof(secret->text)) >= size_t(kLoginSecretMin);
    // State 2 makes Button ignore the log-in until the name has 4 characters and the secret 5.
    // Going back to 0 from 2 alone preserves a press in progress, which is state 1.
    if (!ready)
        login->state = 2;
    else if (login->state == 2)
        login->state = 0;
}

// False when the window's handling ends for this frame.
bool Panel(CGUI* gui, int32_t slot, CGUIControl& c, const Pointer& p) {
    switch (c.kind) {
        case PANEL_MAP_PICKER:
            return MapPicker(gui, gui->m_windows[slot], p);
        case PANEL_DRUG_MARKET:
            if (const CGUIControl* drug = FindControl(gui, slot, "Drug Type")) drugChoice = int32_t(drug->selection);
            return true;
        case PANEL_DISPLAY_SETTINGS:
            DisplaySettings(gui, slot);
            return true;
        case PANEL_MULTIPLAYER_MENU:
            MultiplayerMenu(gui, slot);
            return true;
        case PANEL_CONNECTION_STATUS:
            WatchLoginState(gui);
            return false;  // the window may be closed
        case PANEL_NEWS:
            WatchNewsPicture(gui);
            return true;
        case PANEL_PHYSICS_EDITOR:
            // HandleGUIMouse zeroes this flag before its walk, so it drops back to 0 on the first
            // full pass over a window without this panel.
            physicsEditorOpen = 1;
            return true;
        case PANEL_LAN_LIST:
            return HandleLanListInput(gui, slot, gui->m_windows[slot].x + c.x, gui->m_windows[slot].y + c.y, p.x, p.y,
                                      p.left);
        case PANEL_SERVER_FINDER:
            return HandleServerFinderInput(gui, slot, gui->m_windows[slot].x + c.x, gui->m_windows[slot].y + c.y, p.x,
                                           p.y, p.left);
        case PANEL_LOBBY:
            HandleLobbyInput(gui, slot, gui->m_windows[slot].x + c.x, gui->m_windows[slot].y + c.y, p.x, p.y, p.left);
            return true;
        case PANEL_FILE_BROWSER:
            return HandleFileBrowserInput(gui, slot, gui->m_windows[slot].x + c.x, gui->m_windows[slot].y + c.y, p.x,
                                          p.y, p.left);
        case PANEL_AUDIO_SETTINGS:
            ConsoleVariables[GV_MUSICVOLUME].value = SliderOf(gui, slot, "-     Music Volume    +");
            ConsoleVariables[GV_SFXVOLUME].value = SliderOf(gui, slot, "-      SFX Volume     +");
            return true;
        default:
            return HandleGangPanelInput(gui, slot, c, gui->m_windows[slot].x + c.x, gui->m_windows[slot].y + c.y, p.x,
                                        p.y, p.left, GuiButtonDown(1));
    }
}

}  // namespace

void HandleGUIMouse(CGUI* gui, int32_t slot) {
    if (slot < 0 || slot >= GUI_WINDOW_SLOTS) return;
    CGUIWindow& window = gui->m_windows[slot];
    const double now = GuiNow();
    // For 450 ms after a window action the controls take no input, so the click that closed a
    // window doesn't also work a control of the window beneath. These early returns leave
    // activeControl as it was.
    if (window.openState != WINDOW_OPEN || gui->m_draggingWindow || gui->m_boxSelecting ||
        now - lastWindowAction < kControlGuardMs)
        return;
    activeControl = nullptr;
    physicsEditorOpen = 0;
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    const Pointer p{float(cx), float(cy), GuiButtonDown(0), now, gui->m_cursorDelta[0]};
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        CGUIControl& c = window.controls[i];
        const float x = window.x + c.x, y = window.y + c.y;
        bool goOn = true;
        switch (c.kind) {
            case CONTROL_BUTTON:
                goOn = Button(gui, slot, c, x, y, p);
                break;
            case CONTROL_CHECKBOX:
                CheckBox(c, x, y, p);
                break;
            case CONTROL_TEXTEDIT:
                TextEdit(c, x, y, p);
                break;
            case CONTROL_DROPDOWN:
                goOn = DropDown(window, i, x, y, p);
                break;
            case CONTROL_SLIDER:
                Slider(c, x, y, p);
                break;
            default:
                if (c.kind <= GUI_CONTROL_KIND_LAST) goOn = Panel(gui, slot, c, p);
                break;
        }
        // Stops before the next control is read, because the slot may by now hold another window's
        // controls.
        if (!goOn) return;
    }
}
