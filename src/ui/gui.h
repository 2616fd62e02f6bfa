// The game's own window-and-control system: fifteen window slots of up to 32
// controls each, stacked by a z-order list, with the fonts and textures they are
// drawn with, the cursor and HUD state of the in-game interface, and the byte
// that stops the simulation while a full-screen menu is shown.
#pragma once

#include <cstdint>

#include "render/texture_slot.h"
#include "ui/notifications.h"

class CTextureFont;

constexpr int GUI_WINDOW_SLOTS = 15;
constexpr int GUI_CONTROL_SLOTS = 32;
constexpr int GUI_LIST_ITEMS = 20;
constexpr int GUI_TEXT_LENGTH = 264;
constexpr int GUI_TYPED_TEXT_LIMIT = 190;  // typed texts stop growing at this length
constexpr int GUI_CHAT_LENGTH = 192;
constexpr int GUI_LOG_LINES = 5;
constexpr int GUI_LOG_LINE_LENGTH = 256;
constexpr int GUI_ORDER_MENU_ROWS = 15;
constexpr int GUI_ORDER_MENU_TEXT = 64;
constexpr const char* GUI_EMPTY_TITLE = "empty";

enum WindowOpenState : int32_t {
    WINDOW_CLOSED = 0,
    WINDOW_OPEN = 1,
    WINDOW_MINIMISED = 2,
};

enum WindowFrameStyle : int32_t {
    FRAME_MINIMISABLE = 0,  // title bar with close and minimise boxes
    FRAME_CLOSABLE = 1,
    FRAME_FIXED = 2,
};

enum GuiControlKind : int32_t {
    CONTROL_BUTTON = 0,
    CONTROL_CHECKBOX = 1,
    CONTROL_TEXTEDIT = 2,
    CONTROL_DROPDOWN = 3,
    CONTROL_SLIDER = 4,
    CONTROL_PICTURE = 5,
    CONTROL_LABEL = 6,
    PANEL_CITY_MAP = 7,
    PANEL_BUSINESS_OVERVIEW = 8,
    PANEL_WINDOW_LIST = 9,
    PANEL_WEAPONS_MARKET = 10,
    PANEL_GANG_MANAGER = 11,
    PANEL_DEBUG = 12,
    PANEL_DIPLOMACY = 14,
    PANEL_MAP_PICKER = 15,
    PANEL_DRUG_MARKET = 16,
    PANEL_RECRUIT = 17,
    PANEL_TIME_CONTROL = 18,
    PANEL_GAME_LOST = 19,
    PANEL_GAME_WON = 20,
    PANEL_VIEW_TUNING = 21,
    PANEL_HELP = 22,
    PANEL_LAN_LIST = 23,
    PANEL_LOBBY = 24,
    PANEL_MP3_PLAYER = 25,
    PANEL_GAME_MODE_VOTE = 27,
    PANEL_BRUSH_SELECTOR = 28,
    PANEL_CITY_EDITOR = 29,
    PANEL_BRUSH_SIZE = 30,
    PANEL_CAR_DEALERSHIP = 31,
    PANEL_MAP_SELECT = 32,
    PANEL_DISPLAY_SETTINGS = 35,
    PANEL_GANG_COLOUR = 36,
    PANEL_MULTIPLAYER_MENU = 37,
    PANEL_SERVER_FINDER = 38,
    PANEL_CONNECTION_STATUS = 39,
    PANEL_LOGIN_FAILED = 40,
    PANEL_GLOBAL_LOBBY = 41,
    PANEL_FILE_BROWSER = 42,
    PANEL_WHOS_ONLINE = 43,
    PANEL_NEWS = 44,
    PANEL_ACCOUNT = 45,
    PANEL_GANGS = 46,
    PANEL_CITY_BROWSER = 47,
    PANEL_STATS_AND_RANKS = 48,
    PANEL_PHYSICS_EDITOR = 49,
    PANEL_COMMERCIAL_THEATRE = 50,
    PANEL_MOTD = 51,
    PANEL_GAME_CONTROLS = 52,
    PANEL_AUDIO_SETTINGS = 53,
    GUI_CONTROL_KIND_LAST = 53,
};

struct CGUIControl {
    float x, y;  // offset from the window's top-left corner
    int32_t kind;
    char text[GUI_TEXT_LENGTH];
    int32_t width;
    int32_t state;
    int32_t dropRows;
    char items[GUI_LIST_ITEMS][GUI_TEXT_LENGTH];
    float lastItem;  // drop-down: last item added; text edit: 1 = hidden entry; button: command argument
    float spare;
    float selection;
    float sliderValue;
    int32_t reserved[4];  // a picture's source rectangle
    int32_t commandId;
    uint8_t enterPressed;
    int32_t caret;
    int32_t scrollX;
};

struct CGUIWindow {
    float x, y;
    float width, height;
    char title[GUI_TEXT_LENGTH];
    int32_t openState;
    int32_t reserved;
    int32_t controlCount;
    CGUIControl controls[GUI_CONTROL_SLOTS];
    int32_t frameStyle;
    int32_t sortKey;
    int32_t fadeAlpha;
};

// The fonts in member order.
enum GuiFont {
    GUI_FONT_VERDANA_7_BOLD,
    GUI_FONT_ARIAL_7,
    GUI_FONT_IMPACT_24,
    GUI_FONT_CENTURY_GOTHIC_16_BOLD,
    GUI_FONT_ARIAL_9_BOLD,
    GUI_FONT_VERDANA_11_BOLD,
    GUI_FONT_PALATINO_12_ITALIC,
    GUI_FONT_COUNT
};

// The texture members: those CreateGUI loads, in loading order, then those that
// other operations load themselves.
enum GuiTexture {
    GUI_TEXTURE_SUN,
    GUI_TEXTURE_WINDOW_SKIN,
    GUI_TEXTURE_MINIMAP_FOV,
    GUI_TEXTURE_CROSSHAIR,
    GUI_TEXTURE_VIEWFINDER_OVERLAY,
    GUI_TEXTURE_VIEWFINDER_HUD,
    GUI_TEXTURE_ROBOT_SELECTION,
    GUI_TEXTURE_DAMAGE_OVERLAY_1,
    GUI_TEXTURE_DAMAGE_OVERLAY_2,
    GUI_TEXTURE_DAMAGE_OVERLAY_3,
    GUI_TEXTURE_DAMAGE_OVERLAY_4,
    GUI_TEXTURE_BOOT_ICON,
    GUI_TEXTURE_REFERENCE,
    GUI_TEXTURE_REFERENCE_2,
    GUI_TEXTURE_SPECTATOR_LOGO,
    GUI_TEXTURE_LOBBY_CENTER,
    GUI_TEXTURE_SPECTATOR_FLARE,
    GUI_TEXTURE_FOLDER_BACK_BUTTON,
    GUI_TEXTURE_OPEN_FILE_SCROLL_BAR,
    GUI_TEXTURE_FILE_ICON,
    GUI_TEXTURE_FOLDER_ICON,
    GUI_TEXTURE_WHOS_ONLINE_SCROLL_BAR,
    GUI_TEXTURE_LOADING_NEWS,
    GUI_TEXTURE_GLOBAL_LOBBY_CHAT_BACKGROUND,
    GUI_TEXTURE_PAD_CONTROLLER,
    GUI_TEXTURE_MENU_BACKGROUND,
    GUI_TEXTURE_BLACK_MARBLE,
    GUI_TEXTURE_COMMERCIAL_PLACEHOLDER,
    GUI_TEXTURE_MINIMAP_GUI,
    GUI_TEXTURE_LEFT_GUI_SIDE,
    GUI_TEXTURE_ROBOT_HUD,
    GUI_TEXTURE_WEAPON_HUD,
    GUI_TEXTURE_MOTD_CONTROLS,
    GUI_TEXTURE_TARGET_ICON,
    GUI_TEXTURE_FORCEFIELD_HUD,
    GUI_TEXTURE_COMMAND_POINT_FLAGS,
    GUI_TEXTURE_LOADED_COUNT,
    // Loaded by the panels that show them.
    GUI_TEXTURE_NEWS = GUI_TEXTURE_LOADED_COUNT,
    GUI_TEXTURE_PICTURE,
    GUI_TEXTURE_PICTURE_WHOLE,
    // The pictures of the gang, city and game panels.
    GUI_TEXTURE_CITY_MAP,
    GUI_TEXTURE_WINDOW_LIST,
    GUI_TEXTURE_MAP_POINT,     // the map picker's point icon and its two backgrounds:
    GUI_TEXTURE_MAP_PICKER_1,  // the same pictures the lobby shows as its gang-type icons
    GUI_TEXTURE_MAP_PICKER_2,
    GUI_TEXTURE_GAME_LOST,
    GUI_TEXTURE_GAME_WON,
    // The online pages' pictures: the account's (the converted gang symbol), the
    // "Login Failed!" note's and the "Gangs" page's.
    GUI_TEXTURE_ACCOUNT,
    GUI_TEXTURE_LOGIN_FAILED,
    GUI_TEXTURE_GANGS,
    GUI_TEXTURE_COUNT
};

class CGUI {
public:
    CGUI() = default;
    CGUI(const CGUI&) = delete;
    CGUI& operator=(const CGUI&) = delete;

    // Resources (CreateGUI, DeleteGUI).
    CTextureFont* m_fonts[GUI_FONT_COUNT]{};
    CTextureSlot m_textures[GUI_TEXTURE_COUNT];
    int32_t m_timeSpeed = 0;  // 17 = normal speed of the world clock

    // Cursor state.
    float m_lastCursor[2]{};
    float m_cursorDelta[2]{};
    float m_cursorWorldPoint[3]{};
    uint8_t m_draggingWindow = 0;
    uint8_t m_boxSelecting = 0;
    float m_boxStart[2]{};
    float m_boxStartWorld[3]{};
    int32_t m_selectionCount = 0;
    int32_t m_hoveredZ = -1;
    float m_cameraHeight = -80.0f;  // target height of the strategy camera (more negative = higher)

    // The order menu.
    uint8_t m_orderMenuOpen = 0;
    int32_t m_orderMenuRowCount = 0;
    uint8_t m_orderMenuEnabled[GUI_ORDER_MENU_ROWS]{};
    float m_orderMenuX = 0, m_orderMenuY = 0, m_orderMenuWidth = 0;
    int32_t m_orderMenuHovered = -1;
    int32_t m_orderMenuSubject = 0;
    char m_orderMenuText[GUI_ORDER_MENU_ROWS][GUI_ORDER_MENU_TEXT]{};

    // HUD state.
    uint8_t m_scoreboard = 0;  // scoreboardVisible: set by the frame while Tab is held
    uint8_t m_chatOpen = 0;    // chatInputActive
    uint8_t m_chatTeam = 0;
    char m_chatBuffer[GUI_CHAT_LENGTH]{};  // chatInputLine
    uint8_t m_spectatorOverlay = 0;
    uint8_t m_basementRequest = 0;
    int32_t m_overlayLineCount = 0;
    char m_logLines[GUI_LOG_LINES][GUI_LOG_LINE_LENGTH]{};
    int32_t m_logNext = 0;
    NotificationTables m_notifications{};

    // The window system.
    CGUIWindow m_windows[GUI_WINDOW_SLOTS]{};
    int32_t m_zOrder[GUI_WINDOW_SLOTS]{};  // slots from back to front; -1 empty
    int32_t m_openCount = 0;
    uint8_t m_menuActive = 0;  // menuHold: 1 while a full-screen menu holds the world
};

// The focused text edit or the slider being dragged; null when none.
extern CGUIControl* activeControl;
// Engine milliseconds of the last close-box click.
extern double lastWindowAction;
// Engine milliseconds of the last opening of a drop-down or pick in its list.
extern double lastControlClick;

// Opens a window of that size and title; the slot, or -1 when the title is
// already open (brought to the front instead) or no slot is free.
int32_t OpenWindowByTitle(CGUI* gui, int32_t width, int32_t height, const char* title, int32_t frameStyle);
void BringWindowToFront(CGUI* gui, int32_t slot);
void CloseWindow(CGUI* gui, int32_t slot);
void CloseAllWindows(CGUI* gui);
// Places the open windows again after a change of display mode.
void RepositionWindows(CGUI* gui);
// Appends a control; 0 when the window is closed, the slot is outside the table or
// the window's 32 controls are taken (the control is refused and logged).
int32_t AddControl(CGUI* gui, int32_t slot, int32_t state, const char* text, float x, float y, int32_t width,
                   int32_t kind, float lastItem, float spare, int32_t value);
// Sets an item of the window's last control; 0 when the item lies outside the
// list's 20 rows or the window has no control (refused and logged).
int32_t AddListItem(CGUI* gui, int32_t slot, int32_t item, const char* text);
// The index of the first control whose caption equals the text, or -1 when none does.
int32_t FindControlByText(const CGUI* gui, int32_t slot, const char* text);
// The control with that caption in the window, or null.
CGUIControl* FindControl(CGUI* gui, int32_t slot, const char* text);
// The slot of the open window with that title, or -1.
int32_t FindOpenWindow(const CGUI* gui, const char* title);
// The slot of the top window, or -1 when none is open.
int32_t TopWindow(const CGUI* gui);
// Copies a text into a fixed field, cut at the field's size; "%%" becomes "%".
void CopyGuiText(char* out, int outSize, const char* text);
// One line into the GUI's log ring and the log file as "CGUI::[%s]".
void GuiLog(CGUI* gui, const char* text);

// Draws every open window, back to front, with its controls and title.
void DrawWindowFrames(CGUI* gui);
// Draws one control of a window (the standard controls; panels are drawn by their own parts).
void DrawWindowContents(CGUI* gui, int32_t width, int32_t kind, int32_t state, int32_t alpha, float itemValue,
                        int32_t window, int32_t control, float x, float y);

// The text a text edit shows: its own, or one "*" per character for a hidden entry.
void TextEditShownText(const CGUIControl& control, char* out, int outSize);

void CreateGUI(CGUI* gui);
void DeleteGUI(CGUI* gui);
void ResetGUIState(CGUI* gui);
void ResetGUIView(CGUI* gui);
void UpdateGUI(CGUI* gui);
// Draws the windows and the robot-choice screen through the GUI surface.
void RenderHUD(CGUI* gui);
// The GUI object the engine holds; the ui's entry points for window messages use it.
extern CGUI* g_guiObject;
