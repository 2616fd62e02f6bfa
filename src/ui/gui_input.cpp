// The pointer on the windows: hover, minimised tabs, window selection, title
// bars (close box, drag), box selection, the strategy camera's keys and wheel,
// and every control and panel of the top window.
#include "ui/gui_input.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/console_variables.h"
#include "city/terrain.h"
#include "platform/input/key_codes.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/order_menu.h"

namespace {

// Each frame UpdateGUIInput reads the pointer once, works out what lies under it, then lets a
// press act on the order menu, minimised tabs and windows before box selection, camera and
// controls get their turn. It ends in HandleGUIMouse for the top window unless an earlier step
// used up the frame. activeControl still holds the previous frame's value when the press is
// handled, so a focused edit or a dragged slider keeps the press, the gang keys and the camera
// keys from acting elsewhere. lastWindowAction is the time stamp that spaces out window closings
// and holds off the controls after one.
constexpr double kWindowGuardMs = 800.0;
constexpr float kTitleBarHeight = 23.0f;
constexpr double kDegrees = 3.14159265358979 / 180.0;

struct Pointer {
    float x, y;
    bool left;
    bool leftPressed;  // down this frame and up the frame before
    bool right;
    double now;
};

// The button's level in the previous frame; UpdateGUIInput stores it before any early return, so a
// press isn't reported as fresh twice.
bool leftWasDown = false;

bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool WindowContains(const CGUIWindow& window, float x, float y) {
    return window.openState == WINDOW_OPEN && Inside(x, y, window.x, window.y, window.width, window.height);
}

bool IsFileDialog(const CGUIWindow& window) {
    // Recognised by title alone, case included: any window whose title contains one of these words
    // gets the file dialog's treatment in HandleLeftPress.
    return std::strstr(window.title, "Open") || std::strstr(window.title, "Save");
}

bool IsLobbyBar(const CGUIWindow& window) {
    return std::strcmp(window.title, "Brontax Online Local Network (LAN) Game Lobby") == 0 ||
           std::strcmp(window.title, "Brontax Online Online Global Lobby") == 0;
}

// Minimised tabs: restore and close boxes. True when a box took the press.
bool PressOnMinimisedTabs(CGUI* gui, const Pointer& p) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    // Counts minimised windows alone, so the tabs stack upwards without gaps. On a screen 768 high
    // the boxes of the first tab start at 702 and those of the second at 672.
    int k = 0;
    for (int32_t i = 0; i < gui->m_openCount && i < GUI_WINDOW_SLOTS; ++i) {
        const int32_t slot = gui->m_zOrder[i];
        if (slot < 0 || gui->m_windows[slot].openState != WINDOW_MINIMISED) continue;
        const float y = float(h - 30 * k - 66);
        if (Inside(p.x, p.y, float(w - 33), y, 11, 10)) {
            gui->m_windows[slot].openState = WINDOW_OPEN;
            BringWindowToFront(gui, slot);
            activeControl = nullptr;
            // The button is read as held, not freshly pressed, and another tab may have moved into
            // this place; the pause gives the button time to come up.
            GuiWait(190);
            return true;
        }
        if (Inside(p.x, p.y, float(w - 19), y, 11, 10) && p.now - lastWindowAction >= kWindowGuardMs) {
            lastWindowAction = p.now;
            CloseWindow(gui, slot);
            GuiPlayCue("Menu_Window_Close");
            GuiWait(10);
            return true;
        }
        ++k;
    }
    return false;
}

// The picked window's title bar. True when the frame's input ends here.
bool PressOnTitleBar(CGUI* gui, int32_t slot, const Pointer& p) {
    CGUIWindow& window = gui->m_windows[slot];
    if (!Inside(p.x, p.y, window.x, window.y, window.width, kTitleBarHeight)) return false;
    // In a menu or in spectator mode a press on the title bar still returns false, so that
    // UpdateGUIInput carries on to the controls; in the running game it ends the frame.
    const bool keepGoing = GuiSpectatorMode() || gui->m_menuActive;
    // For a window at x 100 and 300 wide, the close box spans 377 to 388 and the minimise box 364
    // to 375. A press on the close box returns even when the 800 ms guard refuses it, so it
    // doesn't turn into a drag.
    if (window.frameStyle != FRAME_FIXED && Inside(p.x, p.y, window.x + window.width - 23, window.y + 10, 11, 10)) {
        if (p.now - lastWindowAction >= kWindowGuardMs) {
            lastWindowAction = p.now;
            CloseWindow(gui, slot);
        }
        return !keepGoing;
    }
    if (window.frameStyle == FRAME_MINIMISABLE &&
        Inside(p.x, p.y, window.x + window.width - 36, window.y + 10, 11, 10)) {
        window.openState = WINDOW_MINIMISED;
        return !keepGoing;
    }
    if (IsLobbyBar(window)) return false;
    // UpdateGUI moves the top window while this is set, which is why HandleLeftPress brings the
    // picked window to the front first.
    gui->m_draggingWindow = 1;
    activeControl = nullptr;
    return !keepGoing;
}

// A left press: the order menu, minimised tabs, window selection and title bars.
// True when the frame's input ends here.
bool HandleLeftPress(CGUI* gui, const Pointer& p) {
    // The hovered row was worked out earlier in the same frame from enabled rows. A press anywhere
    // else closes the menu and goes on to the windows.
    if (gui->m_orderMenuOpen && gui->m_orderMenuHovered >= 0) {
        HandleGameCommand(gui, gui->m_orderMenuSubject, gui->m_orderMenuHovered);
        gui->m_orderMenuOpen = 0;
        return true;
    }
    gui->m_orderMenuOpen = 0;
    if (PressOnMinimisedTabs(gui, p)) return true;
    if (gui->m_draggingWindow || gui->m_boxSelecting || p.now - lastWindowAction < kWindowGuardMs) return false;
    const int32_t count = gui->m_openCount < GUI_WINDOW_SLOTS ? gui->m_openCount : GUI_WINDOW_SLOTS;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t slot = gui->m_zOrder[i];
        if (slot < 0 || !WindowContains(gui->m_windows[slot], p.x, p.y)) {
            // A file dialog on top acts as modal: a press outside it stops the search, so no
            // window beneath can come to the front.
            if (i == count - 1 && slot >= 0 && IsFileDialog(gui->m_windows[slot])) return false;
            continue;
        }
        if (i != count - 1) BringWindowToFront(gui, slot);
        activeControl = nullptr;
        return PressOnTitleBar(gui, slot, p);
    }
    return false;
}

void MoveStrategyCamera(CGUI* gui) {
    float* camera = GuiCameraPosition();
    float* angles = GuiCameraAngles();
    const double factor = GuiFrameFactor();
    // The height is stored negated, so the speed grows with altitude: at -80 it is 80 * 0.05 +
    // 0.35 = 4.35 per unit of frame factor, and near the ground about 0.36.
    const float speed = float((-camera[1] * 0.05 + 0.35) * factor);
    const double a = angles[1];
    auto move = [&](double degrees, float sign) {
        camera[0] += sign * speed * float(std::cos((degrees)*kDegrees));
        camera[2] += sign * speed * float(std::sin((degrees)*kDegrees));
        gui->m_orderMenuOpen = 0;
    };
    if (GuiKeyHeld(input::KEY_W)) move(a - 90, 1);
    if (GuiKeyHeld(input::KEY_S)) move(a - 90, -1);
    if (GuiKeyHeld(input::KEY_A)) move(a, 1);
    if (GuiKeyHeld(input::KEY_D)) move(a - 180, 1);

    if (GuiKeyHeld(input::KEY_EQUALS) || GuiKeyHeld(input::KEY_ADD)) gui->m_cameraHeight += float(5 * factor);
    if (GuiKeyHeld(input::KEY_MINUS) || GuiKeyHeld(input::KEY_SUBTRACT)) gui->m_cameraHeight -= float(5 * factor);
    if (const int32_t wheel = GuiWheel()) {
        // The wheel starts from the camera's real height, which the ground rule below may have
        // raised above the wanted one. A notch of 120 moves it 1.8 when lower than 25 and 24 when
        // higher.
        gui->m_cameraHeight = camera[1];
        gui->m_cameraHeight += float(wheel) * (gui->m_cameraHeight >= -25.0f ? 0.015f : 0.2f);
    }
    if (gui->m_cameraHeight < -120.0f) gui->m_cameraHeight = -120.0f;
    if (gui->m_cameraHeight > -0.1f) gui->m_cameraHeight = -0.1f;
    if (GuiEditorMode()) {
        zoomBlend = 1.0f;
    } else {
        // A view distance of 25 puts the limit at about -46.5, so above that height the blend
        // falls towards 0; at 100 the limit is about -186, out of the camera's reach, and the
        // blend rises to 1. A full change takes 20 frames at factor 1.
        const float limit = ConsoleVariables[GV_VIEWDISTANCE].value * -8.0f / 4.3f;
        zoomBlend += float(0.05 * factor) * (gui->m_cameraHeight >= limit ? 1.0f : -1.0f);
        if (zoomBlend < 0) zoomBlend = 0;
        if (zoomBlend > 1) zoomBlend = 1;
    }
    camera[1] = gui->m_cameraHeight;
    if (ConsoleVariables[GV_FREELOOK].value != 1.0f) {
        // Keeps the camera 2 units above the terrain. All three coordinates are negated: over
        // ground 10 high the bound is -12, so a camera at -11 is set to -12.
        const float ground = -GetTerrainHeight(-camera[0], -camera[2]) - 2.0f;
        if (camera[1] > ground) camera[1] = ground;
    }
    int32_t w = 0, h = 0, x = 0, y = 0;
    GuiScreenSize(&w, &h);
    GuiCursor(&x, &y);
    // Touching the left or right screen edge turns the view, except in the bottom left corner and
    // during a drag or box selection.
    if (!gui->m_boxSelecting && !gui->m_draggingWindow && !(x < 105 && y > h - 86)) {
        if (x <= 1) angles[1] += float(7 * factor);
        if (x >= w - 2) angles[1] -= float(7 * factor);
    }
    // The pitch steepens with the square of the height: 20 gives -34 degrees, and from about 25.2
    // upwards it stays at -54.
    angles[0] = camera[1] * camera[1] * -0.085f;
    if (angles[0] < -54.0f) angles[0] = -54.0f;
}

}  // namespace

void UpdateGUIInput(CGUI* gui) {
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    const bool left = GuiButtonDown(0);
    const Pointer p{float(cx), float(cy), left, left && !leftWasDown, GuiButtonDown(1), GuiNow()};
    leftWasDown = left;
    // Taken before m_lastCursor is overwritten; sliders and UpdateGUI's window drag both move by
    // this difference.
    gui->m_cursorDelta[0] = p.x - gui->m_lastCursor[0];
    gui->m_cursorDelta[1] = p.y - gui->m_lastCursor[1];
    gui->m_lastCursor[0] = p.x;
    gui->m_lastCursor[1] = p.y;

    // Stays -1 when no open window lies under the pointer, which the start of a box selection
    // requires.
    gui->m_hoveredZ = -1;
    const int32_t count = gui->m_openCount < GUI_WINDOW_SLOTS ? gui->m_openCount : GUI_WINDOW_SLOTS;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t slot = gui->m_zOrder[i];
        if (slot >= 0 && WindowContains(gui->m_windows[slot], p.x, p.y)) gui->m_hoveredZ = i;
    }

    // Has to come before the box selection below, which copies m_cursorWorldPoint as its starting
    // corner in the world.
    PickGroundUnderCursor(gui, p.x, p.y);
    UpdateHoveredActor(gui, p.x, p.y);

    gui->m_orderMenuHovered = -1;
    if (gui->m_orderMenuOpen) {
        for (int32_t r = 0; r < gui->m_orderMenuRowCount && r < GUI_ORDER_MENU_ROWS; ++r) {
            if (gui->m_orderMenuEnabled[r] &&
                Inside(p.x, p.y, gui->m_orderMenuX, gui->m_orderMenuY + 12.0f * r, gui->m_orderMenuWidth, 12))
                gui->m_orderMenuHovered = r;
        }
    }

    // Uses the held level on purpose of order: a press outside a focused edit first lets
    // HandleGUIMouse drop the focus, and if still held in the next frame it can pick a window.
    if (p.left && !activeControl && HandleLeftPress(gui, p)) return;

    if (p.leftPressed && gui->m_hoveredZ < 0 && !gui->m_draggingWindow && !activeControl && !gui->m_menuActive &&
        !GuiSpectatorMode() && !gui->m_boxSelecting && BoxSelectionMayStart(p.x, p.y)) {
        gui->m_boxStart[0] = p.x;
        gui->m_boxStart[1] = p.y;
        std::memcpy(gui->m_boxStartWorld, gui->m_cursorWorldPoint, sizeof(gui->m_boxStartWorld));
        gui->m_boxSelecting = 1;
        gui->m_selectionCount = 0;
    }
    // The selection is finished while m_boxSelecting is still set; the block below then clears it.
    if (!p.left && gui->m_boxSelecting) FinishBoxSelection(gui, p.x, p.y);
    if (!p.left) {
        gui->m_draggingWindow = 0;
        gui->m_boxSelecting = 0;
    }
    OpenOrderMenuOnRightPress(gui, p.right && !gui->m_menuActive && !GuiSpectatorMode(), p.x, p.y);

    if (gui->m_menuActive || GuiSpectatorMode()) {
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        if (gui->m_menuActive && inGlobalLobby && p.left && Inside(p.x, p.y, 12, float(h - 62), 160, 30)) {
            gui->m_chatOpen = 1;
            std::memset(gui->m_chatBuffer, 0, sizeof(gui->m_chatBuffer));
        }
        HandleGUIMouse(gui, TopWindow(gui));
        return;
    }
    // With the chat line open, typed letters must not steer the camera or trigger gang keys, so
    // the frame ends here.
    if (gui->m_chatOpen) return;
    if (!activeControl) {
        HandleGangKeys(gui);
        MoveStrategyCamera(gui);
    }
    HandleGUIMouse(gui, TopWindow(gui));
}
