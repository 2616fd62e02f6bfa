// Every menu, dialog and tool window of the game, opened by its kind number with
// its title, size, frame, placement and controls in a fixed order.
#pragma once

#include <cstdint>

class CGUI;

enum MenuWindowKind : int32_t {
    MENU_WINDOW_MAIN_MENU = 0,
    MENU_WINDOW_CITY_EDITOR = 1,
    MENU_WINDOW_OPTIONS = 2,
    MENU_WINDOW_PRACTICE_OFFLINE = 3,
    MENU_WINDOW_CREDITS = 4,
    MENU_WINDOW_LOAD_GAME = 5,
    MENU_WINDOW_MENU = 6,
    MENU_WINDOW_CITY_MAP = 7,
    MENU_WINDOW_BUSINESS_OVERVIEW = 8,
    MENU_WINDOW_WINDOWS = 9,
    MENU_WINDOW_WEAPONS_MARKET = 10,
    MENU_WINDOW_GANG_MANAGER = 11,
    MENU_WINDOW_DEBUG = 12,
    MENU_WINDOW_RECRUIT = 13,
    MENU_WINDOW_DIPLOMACY = 14,
    MENU_WINDOW_DRUG_MARKET = 15,
    MENU_WINDOW_TIME_ADJUSTMENT = 16,
    MENU_WINDOW_CAR_DEALERSHIP = 17,
    MENU_WINDOW_YOU_LOSE = 18,
    MENU_WINDOW_YOU_WIN = 19,
    MENU_WINDOW_HELP = 20,
    MENU_WINDOW_SERVER_FINDER_SMALL = 21,
    MENU_WINDOW_LOBBY = 22,
    MENU_WINDOW_MP3_PLAYER = 23,
    MENU_WINDOW_GAME_MODE_VOTE = 24,
    MENU_WINDOW_CITY_EDITOR_SMALL = 25,
    MENU_WINDOW_BRUSH_SELECTION = 26,
    MENU_WINDOW_BRUSH_SIZE = 27,
    MENU_WINDOW_VIDEO_SETTINGS = 28,
    MENU_WINDOW_AUDIO_SETTINGS = 29,
    MENU_WINDOW_GAMEPLAY_SETTINGS = 30,
    MENU_WINDOW_CONTROL_SETTINGS = 31,
    MENU_WINDOW_ONLINE_SETTINGS = 32,
    MENU_WINDOW_COMMAND_POINTS = 33,
    MENU_WINDOW_MAP_SELECTION = 34,
    MENU_WINDOW_FILE = 35,
    MENU_WINDOW_VIEW_ENVIRONMENT = 36,
    MENU_WINDOW_TERRAIN = 37,
    MENU_WINDOW_ROADS = 38,
    MENU_WINDOW_BUILDINGS = 39,
    MENU_WINDOW_EXTRAS = 40,
    MENU_WINDOW_ONLINE_MULTIPLAYER = 41,
    MENU_WINDOW_LOBBY_BAR = 42,
    MENU_WINDOW_WHOS_ONLINE = 43,
    MENU_WINDOW_SERVER_FINDER_LARGE = 44,
    MENU_WINDOW_GANGS = 45,
    MENU_WINDOW_NEWS = 46,
    MENU_WINDOW_CONNECTION_STATUS = 47,
    MENU_WINDOW_LOGIN_FAILED = 48,
    MENU_WINDOW_OPEN_IMAGE = 49,
    MENU_WINDOW_OPEN_CITY = 50,
    MENU_WINDOW_OPEN_FILE = 51,
    MENU_WINDOW_SAVE_FILE = 52,
    MENU_WINDOW_MY_ACCOUNT = 53,
    MENU_WINDOW_STATS_AND_RANKS = 54,
    MENU_WINDOW_CITY_BROWSER = 55,
    MENU_WINDOW_PHYSICS_EDITOR = 56,
    MENU_WINDOW_COMMERCIAL_THEATRE = 57,
    MENU_WINDOW_MOTD = 58,
    MENU_WINDOW_GAME_CONTROLS = 59,
    MENU_WINDOW_KIND_COUNT = 60,
};

// Opens the window of that kind with its controls and plays "Menu_Window_Open";
// the slot, or -1 when nothing was opened (the title is open already and was
// brought to the front, no slot is free, or the kind is outside 0 to 59). The
// two position arguments are not used: every window places itself.
int32_t OpenMenuWindow(CGUI* gui, int32_t kind, float x, float y);
// The title a window of that kind opens with (the lobby bar's depends on the LAN mode).
const char* MenuWindowTitle(int32_t kind);
