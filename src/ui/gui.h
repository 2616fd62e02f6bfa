// The game's own window-and-control system: window slots with their kinds, the
// menu commands, and the per-frame update and input of the open windows.
#pragma once

#include <cstdint>

#include "ui/notifications.h"

constexpr int GUI_WINDOW_SLOTS = 15;
constexpr int GUI_CHAT_LENGTH = 192;

// Window kinds the engine opens by number.
enum GuiWindowKind : int32_t {
    GUI_WINDOW_NONE = -1,
    GUI_WINDOW_MAIN_MENU = 0,
    GUI_WINDOW_IN_GAME_MENU = 6,
};

// Menu commands the engine runs by number.
enum GuiMenuCommand : int32_t {
    GUI_COMMAND_MAIN_MENU = 9,
};

struct GuiWindow {
    uint8_t inUse;
    int32_t kind;
    int32_t x;
    int32_t y;
};

class CGUI {
public:
    GuiWindow m_windows[GUI_WINDOW_SLOTS];
    int32_t m_zOrder[GUI_WINDOW_SLOTS];  // slot numbers, top window last
    int32_t m_openCount;
    uint8_t m_menuActive;                 // 1 while an open menu window holds the world
    uint8_t m_created;
    uint8_t m_scoreboard;                 // set by the frame while Tab is held
    uint8_t m_chatOpen;
    uint8_t m_chatTeam;
    char m_chatBuffer[GUI_CHAT_LENGTH];
    int32_t m_focusedField;               // -1 when no text box takes the keys
    uint8_t m_spectatorOverlay;
    uint8_t m_basementRequest;
    uint32_t m_updateCount;
    uint32_t m_inputCount;
    NotificationTables m_notifications;
};

void CreateGUI(CGUI* gui);
void DeleteGUI(CGUI* gui);
void ResetGUIState(CGUI* gui);
// Opens a window of the kind in a free slot on top of the others; -1 when every
// slot is taken. A position of -1 centres the window.
int32_t OpenMenuWindow(CGUI* gui, int32_t kind, int32_t x, int32_t y);
void CloseWindow(CGUI* gui, int32_t slot);
void CloseAllWindows(CGUI* gui);
void ExecuteMenuCommand(CGUI* gui, int32_t command);
void UpdateGUI(CGUI* gui);
void UpdateGUIInput(CGUI* gui);
// Draws the HUD and the open windows inside the frame's sprite batch.
void RenderHUD(CGUI* gui);
