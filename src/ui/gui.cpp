/*
 * Keeps the table of window slots, the z-order list of open ones and the menu flag in step.
 * OpenMenuWindow takes the first free slot and CloseWindow frees it, and both then work out the
 * menu flag again. ExecuteMenuCommand builds on these two to swap whatever is open for the main
 * menu.
 */
#include "ui/gui.h"

#include <cstring>

#include "base/log.h"

namespace {

bool IsMenuKind(int32_t kind) { return kind == GUI_WINDOW_MAIN_MENU || kind == GUI_WINDOW_IN_GAME_MENU; }

// Scans all slots afresh, so closing one of two open menus leaves the flag set.
void RefreshMenuActive(CGUI* gui) {
    gui->m_menuActive = 0;
    for (const GuiWindow& window : gui->m_windows) {
        if (window.inUse && IsMenuKind(window.kind)) gui->m_menuActive = 1;
    }
}

}  // namespace

void CreateGUI(CGUI* gui) { gui->m_created = 1; }

void DeleteGUI(CGUI* gui) { gui->m_created = 0; }

void ResetGUIState(CGUI* gui) {
    gui->m_scoreboard = 0;
    gui->m_chatOpen = 0;
    gui->m_chatTeam = 0;
    std::memset(gui->m_chatBuffer, 0, sizeof(gui->m_chatBuffer));
    gui->m_focusedField = -1;
    gui->m_spectatorOverlay = 0;
    gui->m_basementRequest = 0;
}

int32_t OpenMenuWindow(CGUI* gui, int32_t kind, int32_t x, int32_t y) {
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        GuiWindow& window = gui->m_windows[slot];
        if (window.inUse) continue;
        window = GuiWindow{1, kind, x, y};
        // Appending puts the new window last in the order. Each open slot has one entry, so the
        // list cannot outgrow the slot table.
        gui->m_zOrder[gui->m_openCount++] = slot;
        RefreshMenuActive(gui);
        return slot;
    }
    WriteLog("CGUI::[No free window slot for window kind %d]", kind);
    return -1;
}

void CloseWindow(CGUI* gui, int32_t slot) {
    if (slot < 0 || slot >= GUI_WINDOW_SLOTS || !gui->m_windows[slot].inUse) return;
    gui->m_windows[slot] = GuiWindow{0, GUI_WINDOW_NONE, 0, 0};
    // Compacts in place and keeps the order: closing slot 4 turns 2, 4, 7 into 2, 7.
    int32_t kept = 0;
    for (int32_t i = 0; i < gui->m_openCount; ++i) {
        if (gui->m_zOrder[i] != slot) gui->m_zOrder[kept++] = gui->m_zOrder[i];
    }
    gui->m_openCount = kept;
    RefreshMenuActive(gui);
}

void CloseAllWindows(CGUI* gui) {
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) CloseWindow(gui, slot);
}

void ExecuteMenuCommand(CGUI* gui, int32_t command) {
    switch (command) {
        case GUI_COMMAND_MAIN_MENU:
            WriteLog("CGUI::[Opening main menu]");
            // Closing first guarantees a free slot for the menu.
            CloseAllWindows(gui);
            OpenMenuWindow(gui, GUI_WINDOW_MAIN_MENU, -1, -1);
            break;
        default:
            WriteLog("CGUI::[Unknown menu command %d]", command);
            break;
    }
}

void UpdateGUI(CGUI* gui) { ++gui->m_updateCount; }

void UpdateGUIInput(CGUI* gui) { ++gui->m_inputCount; }

void RenderHUD(CGUI*) {}
