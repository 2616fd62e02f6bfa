// The menu commands: the one dispatcher through which the menus switch between
// the main menu, offline practice, the editor and the lobbies, apply the
// settings, save and load cities and step the shop and editor selectors.
#pragma once

#include <cstdint>

class CGUI;

enum MenuCommand : int32_t {
    MENU_COMMAND_QUIT = 1,
    MENU_COMMAND_ENTER_EDITOR = 2,
    MENU_COMMAND_START_OFFLINE = 6,
    MENU_COMMAND_MAIN_MENU = 9,
    MENU_COMMAND_CLOSE_TOP = 10,
    MENU_COMMAND_WEAPONS_PREVIOUS_PAGE = 16,
    MENU_COMMAND_WEAPONS_NEXT_PAGE = 17,
    MENU_COMMAND_MEMBERS_BACK = 18,
    MENU_COMMAND_MEMBERS_NEXT = 19,
    MENU_COMMAND_RECRUIT_PREVIOUS_PAGE = 23,
    MENU_COMMAND_RECRUIT_NEXT_PAGE = 24,
    MENU_COMMAND_HIRE = 25,
    MENU_COMMAND_APPLY_SETTINGS = 26,
    MENU_COMMAND_GIVE_MONEY = 27,
    MENU_COMMAND_BUY_WEAPON = 28,
    MENU_COMMAND_BACK_TO_LOBBY = 32,
    MENU_COMMAND_START_MULTIPLAYER = 33,
    MENU_COMMAND_VIEW_GANGSTER = 35,
    MENU_COMMAND_PURCHASE_DRUG = 39,
    MENU_COMMAND_NEXT_VEHICLE = 48,
    MENU_COMMAND_PREVIOUS_VEHICLE = 49,
    MENU_COMMAND_SPECTATE = 51,
    MENU_COMMAND_CAMERA_TO_MESSAGE = 58,
    MENU_COMMAND_LEAVE_EDITOR = 59,
    MENU_COMMAND_MAP_SELECTION = 62,
    MENU_COMMAND_START_SELECTED_MAP = 63,
    MENU_COMMAND_FIRST = 1,
    MENU_COMMAND_LAST = 96,
    // The program's own, past the numbered menu's: the file dialogs' "Open"
    // button and the editor's "Save City As...".
    MENU_COMMAND_TAKE_FILE = 97,
    MENU_COMMAND_SAVE_CITY_AS = 98,
};

// Runs a command with its argument (the button's lastItem, a message's flag, or 0);
// numbers outside 1 to 96 and those without an effect do nothing.
void ExecuteMenuCommand(CGUI* gui, int32_t command, int32_t argument = 0);
// The path a typed city name is saved and loaded under: "data\cities\NAME.map2".
// False (with a line in the GUI log) when the name is empty or would leave that
// folder ("..", "/" or "\").
bool CityFilePath(CGUI* gui, const char* name, char* out, int outSize);
// Command 26: the "Video Settings" window's values into the settings slots and the
// console variables, the display settings applied, "Settings.set" written.
void ApplyVideoSettings(CGUI* gui);
// Command 6: offline practice on the map PlayerChoice + 2.
void StartOfflinePractice(CGUI* gui);
// Command 63: the counts of the "Map Selection" window taken for the first map;
// true when command 6 follows.
bool StartSelectedMap(CGUI* gui);
// The last page of a list of `count` rows shown `rows` to a page (0 for an empty list).
int32_t LastPage(int32_t count, int32_t rows);
// Command 9: the main menu.
void EnterMainMenu(CGUI* gui);
