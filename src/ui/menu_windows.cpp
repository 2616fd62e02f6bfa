// The menu windows: the table of kinds with their titles, sizes and frames, and
// the controls each window adds in its fixed order.
#include "ui/menu_windows.h"

#include <cstdio>

#include "base/console_variables.h"
#include "base/log.h"
#include "base/settings_files.h"
#include "city/editor_state.h"
#include "devices/graphics_device.h"
#include "devices/video_texture.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "ui/file_browser.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"

namespace {

// The state that greys a control out. The same argument carries 0 for a plain control and 1 for a
// ticked checkbox, so a row can't be both ticked and disabled.
constexpr int DISABLED = 2;
// The lobby bar's row in kWindows has a null title; MenuWindowTitle picks one of these two by
// lanOnlyMode instead.
constexpr const char* kLanLobbyTitle = "Brontax Online Local Network (LAN) Game Lobby";
constexpr const char* kGlobalLobbyTitle = "Brontax Online Online Global Lobby";

// One control a window adds: AddControl's arguments, and for a drop-down its
// items as one text with "|" between them.
struct ControlRow {
    // The fields are not in AddControl's order: AddRow passes state first and kind after the
    // width. The builders below fill the row by position, so a field moved here has to move in
    // each of them too.
    int32_t kind;
    const char* text;
    float x, y;
    int32_t width;
    int32_t state;
    int32_t value;  // a button's command, a drop-down's selection, a panel's value
    // Zero from most builders; Edit puts its hidden flag here. For buttons this is the number a
    // command receives as its argument.
    float lastItem;
    // Means something different by kind: a slider's starting value, or the number of rows a
    // drop-down shows when open.
    float spare;
    // Null for a control without a list, and also for a drop-down whose caller adds the items
    // itself, as the resolution list does.
    const char* items;
};

// The command number travels in value. A button left at command 0 is drawn like the others, but 0
// lies outside the range ExecuteMenuCommand acts on.
constexpr ControlRow Button(const char* text, float x, float y, int32_t width, int32_t command = 0, int32_t state = 0) {
    return {CONTROL_BUTTON, text, x, y, width, state, command, 0, 0, nullptr};
}
// State 1 opens the box ticked and DISABLED greys it out.
constexpr ControlRow Check(const char* text, float x, float y, int32_t width, int32_t state = 0) {
    return {CONTROL_CHECKBOX, text, x, y, width, state, 0, 0, 0, nullptr};
}
// The hidden flag goes into lastItem, not state; the second field of the "Online / Multiplayer"
// window passes 1 here.
constexpr ControlRow Edit(const char* text, float x, float y, int32_t width, float hidden = 0) {
    return {CONTROL_TEXTEDIT, text, x, y, width, 0, 0, hidden, 0, nullptr};
}
// The starting value goes into spare, as a fraction of the slider's travel: noon on a 24-hour
// slider is 12 / 24 = 0.5.
constexpr ControlRow Slider(const char* text, float x, float y, int32_t width, float value = 0) {
    return {CONTROL_SLIDER, text, x, y, width, 0, 0, 0, value, nullptr};
}
// Rows is the visible height of the open list, not the item count, and travels in spare as a
// float; selection counts from 0 and travels in value. "# of Players" shows 3 rows of its 4 items
// and opens on item 0, "8".
constexpr ControlRow Drop(const char* text, float x, float y, int32_t width, int32_t rows, int32_t selection,
                          const char* items) {
    return {CONTROL_DROPDOWN, text, x, y, width, 0, selection, 0, float(rows), items};
}
constexpr ControlRow Panel(int32_t kind, const char* text, float x, float y, int32_t width = 0, int32_t state = 0,
                           int32_t value = 0) {
    return {kind, text, x, y, width, state, value, 0, 0, nullptr};
}
constexpr ControlRow Label(const char* text, float x, float y, int32_t width) {
    return {CONTROL_LABEL, text, x, y, width, 0, 0, 0, 0, nullptr};
}

// Adds one row to the window; a drop-down's items follow it into its list.
void AddRow(CGUI* gui, int32_t slot, const ControlRow& row) {
    // When the control can't be added, its items must be dropped as well: AddListItem is given the
    // window but no control, so they would have no list of their own to go into.
    if (!AddControl(gui, slot, row.state, row.text, row.x, row.y, row.width, row.kind, row.lastItem, row.spare,
                    row.value))
        return;
    // Rows without a list end here, and so does a drop-down whose items the caller adds next.
    if (!row.items) return;
    int32_t item = 0;
    char text[GUI_TEXT_LENGTH];
    // Walks the text one item at a time. "8|16|32|64" gives item 0 "8", item 1 "16", item 2 "32"
    // and item 3 "64"; an empty text gives no items.
    for (const char* at = row.items; *at;) {
        const char* bar = at;
        while (*bar && *bar != '|') ++bar;
        // The precision limits the copy to the characters before the bar, and an item too long for
        // the buffer is cut. The item is data here, not a format, so "Low ( 25%% )" is handed on
        // with both percent signs.
        std::snprintf(text, sizeof(text), "%.*s", int(bar - at), at);
        AddListItem(gui, slot, item++, text);
        // Steps over the bar, or stays on the terminator so that the loop ends. A bar at the very
        // end therefore adds no empty item, while two bars side by side do.
        at = *bar ? bar + 1 : bar;
    }
}

// Reads the value as it stands when the window is opened. The row is not range-checked, so callers
// pass the GV_ constants.
float Variable(int row) { return ConsoleVariables[row].value; }
// Drops the fraction, turning a stored 2.0 into item 2. The result is used directly as a
// drop-down's selection, so the order of the items has to match the stored numbers.
int32_t Choice(int row) { return int32_t(Variable(row)); }

void ReadPlayerNameFile() { LoadPlayerName("PlayerName.set"); }

// The server finder windows open with or without a network client; without one the search is
// skipped and a line is logged.
void StartLanSearch() {
    if (g_client.m_peer)
        SearchLanServers(g_client.m_peer);
    else
        WriteLog("CGUI::[No network client: the LAN search is not started]");
}

// The windows whose controls never change.
constexpr ControlRow kMainMenu[] = {
    Button("Practice Offline", 50, 40, 130, 62),  Button("Multiplayer", 50, 90, 130, 66),
    Button("Options", 50, 140, 130, 3),           Button("Commercial Theatre", 50, 190, 130, 95, DISABLED),
    Button("Credits", 50, 240, 130, 5, DISABLED), Button("Quit", 50, 290, 130, 1),
};
// The large editor has its own load and save commands, 13 and 14, where the small editor and the
// File window use 47 and 46. Command 15, generate, is shared with the File window.
constexpr ControlRow kCityEditor[] = {
    Label("MapEditor", 10, 25, 100),
    Slider("Tile Brush", 20, 435, 380),
    Drop("Brush", 450, 80, 170, 9, 0,
         "Standard|Random 1x1 Building|Random 2x2 Skyscraper|Random 3x3 Skyscraper|4 Lane Road,2 way|"
         "3x3 City Block|4x4 City Block|3x3 Curve|8x (Std. Brush)"),
    Button("Rotate Tile", 10, 450, 110, 11),
    Edit("Map Name", 450, 30, 130),
    Button("Fill", 140, 450, 100, 12),
    Button("Load", 480, 450, 70, 13),
    Button("Save", 560, 450, 70, 14),
    Button("Generate", 260, 450, 100, 15),
};
// Commands 53 to 57 follow the order of the five settings windows in kWindows, from video to
// online.
constexpr ControlRow kOptions[] = {
    Button("Video Settings", 10, 33, 180, 53),     Button("Audio Settings", 10, 83, 180, 54),
    Button("Gameplay Settings", 10, 133, 180, 55), Button("Control Settings", 10, 183, 180, 56),
    Button("Online Settings", 10, 233, 180, 57),
};
constexpr ControlRow kPracticeOffline[] = {Panel(PANEL_MAP_PICKER, "-", 15, 20, 64)};
constexpr ControlRow kCityMap[] = {
    Panel(PANEL_CITY_MAP, "Dummy", 19, 27, 100),
    Check("Territory", 20, 288, 100),
    Check("Crime", 20, 306, 100),
    Check("$ Value", 100, 288, 100),
    Check("Gangsters", 100, 306, 100),
    Check("Drug Demand", 180, 288, 100),
    Check("Police Density", 180, 306, 100),
};
constexpr ControlRow kBusinessOverview[] = {Panel(PANEL_BUSINESS_OVERVIEW, "Dummy", 0, 0, 100)};
constexpr ControlRow kWindowList[] = {Panel(PANEL_WINDOW_LIST, "Dummy", 8, 25, 100)};
// The paging buttons step weaponsPage through commands 16 and 17; a page holds WEAPONS_PAGE_ROWS
// rows, which the panel's height between the title and the buttons has to fit.
constexpr ControlRow kWeaponsMarket[] = {
    Panel(PANEL_WEAPONS_MARKET, "Dummy", 8, 27, 100), Button("Prev. Page", 10, 245, 100, 16),
    Button("Next Page", 305, 245, 100, 17),           Button("Buy Weapon", 285, 285, 120, 28),
    Button("Buy Ammunition", 285, 323, 120),
};
// Next and Back are commands 19 and 18, so the higher number steps forward, as with the weapons
// pages.
constexpr ControlRow kGangManager[] = {
    Panel(PANEL_GANG_MANAGER, "Dummy", 8, 27, 100),
    Slider("Unused Resources", 18, 357, 440),
    Button("Next>", 395, 312, 64, 19),
    Button("<Back", 328, 312, 64, 18),
    Button("View Gangster", 218, 50, 100, 35),
    Button("Control Gangster", 218, 85, 100, 34),
    Button("Auto Assign All", 218, 119, 100),
    Button("ORDER [ Return to HQ ]", 18, 197, 145),
    Button("ORDER [ Collect money ]", 173, 230, 145),
    Button("ORDER [ Expand territory ]", 173, 197, 145),
    Button("ORDER [ Sell drugs ]", 18, 230, 145),
};
constexpr ControlRow kDebug[] = {Panel(PANEL_DEBUG, "Dummy", 8, 27, 120)};
constexpr ControlRow kRecruit[] = {
    Panel(PANEL_RECRUIT, "Dummy", 8, 27, 100),
    Button("Prev. Page", 10, 245, 100, 23),
    Button("Next Page", 355, 245, 100, 24),
    Button("Hire Gangster", 119, 257, 230, 25),
};
constexpr ControlRow kDiplomacy[] = {Panel(PANEL_DIPLOMACY, "Dummy", 6, 24, 120),
                                     Slider("Diplomatic Stance", 42, 200, 265)};
// The list shows 7 rows for its 7 items, so the whole choice is visible at once. An item's place
// in the text is its number; inserting a drug in the middle renumbers the ones after it.
constexpr ControlRow kDrugMarket[] = {
    Panel(PANEL_DRUG_MARKET, "Dummy", 10, 12, 120),
    Drop("Drug Type", 187, 31, 165, 7, 0, "Marijuana|Cocaine|Opium|Crack|Ecstasy|Heroin|Crystal Meth"),
    Button("Purchase", 187, 199, 165, 39),
    Slider("Amount to buy (in grams)", 192, 90, 155),
};
// The slider and the panel share one position and width on purpose of layout: the panel is added
// second, over the same spot.
constexpr ControlRow kTimeAdjustment[] = {Slider("1X           Speed            8X", 15, 48, 120),
                                          Panel(PANEL_TIME_CONTROL, "DummyTimeControl", 15, 48, 120)};
// The button runs command 32, shared with the "You Win!" window, and not command 9, which the
// in-game Menu uses for its "Main Menu" button.
constexpr ControlRow kYouLose[] = {Button("Back to Main Menu", 6, 330, 400, 32),
                                   Panel(PANEL_GAME_LOST, "Dummy Game over control", 7, 25)};
constexpr ControlRow kYouWin[] = {Button("Back to Main Menu", 6, 330, 400, 32),
                                  Panel(PANEL_GAME_WON, "Dummy Game over control", 7, 25)};
constexpr ControlRow kHelp[] = {Panel(PANEL_HELP, "Dummy help", 0, 0, 400), Button("Give $50,000", 7, 344, 198, 27)};
// Several commands here serve other windows too: 62 is also "Practice Offline" in the main menu,
// and 65 is also the global lobby log-in button. A change to either command has to work from both
// places.
constexpr ControlRow kLobby[] = {
    Button("Disconnect", 327, 416, 166, 65), Panel(PANEL_LOBBY, "Dummy Lobby", 0, 0, 120),
    Edit("Type chat here", 8, 416, 320),     Button(">>", 279, 212, 45, 36),
    Button("<<", 126, 212, 45, 37),          Button("Vote for City", 125, 291, 199, 62),
    Check(" I'M READY", 195, 275, 100),      Panel(PANEL_GANG_COLOUR, "GangColorSelect", 0, 0, 120),
    Check(" LOCK GANG", 136, 233, 100),
};
constexpr ControlRow kMp3Player[] = {Panel(PANEL_MP3_PLAYER, "Dummy Player", 0, 0, 120)};
// The first five modes are listed but greyed out; "Territory Control" and "Point Control" are the
// two a player can tick.
constexpr ControlRow kGameModeVote[] = {
    Check("Drug Lord", 10, 30, 100, DISABLED),   Check("Cap the Flag", 10, 50, 100, DISABLED),
    Check("Hijack", 10, 70, 100, DISABLED),      Check("Gone in 59 Seconds", 10, 90, 100, DISABLED),
    Check("Deathmatch", 10, 110, 100, DISABLED), Check("Territory Control", 10, 130, 100),
    Check("Point Control", 10, 150, 100),        Panel(PANEL_GAME_MODE_VOTE, "Dummy GameVote", 6, 170, 120, 0, 38),
};
// Shares commands 43, 46 and 47 (clear, save, load) with the File window, and 45 with
// "Re-calculate Nodes" in the View / Environment window. The time slider opens at 0.2, a fifth of
// the way from morning to night.
constexpr ControlRow kCityEditorSmall[] = {
    Button("Auto-Generate City", 8, 100, 164, 44),
    Button("Clear City", 8, 129, 164, 43),
    Button("Load", 8, 69, 82, 47),
    Button("Save", 91, 69, 82, 46),
    Edit("City Name", 8, 40, 164),
    Button("Show Debug Window", 8, 158, 164, 40),
    Panel(PANEL_CITY_EDITOR, "Dummy City Editor", 0, 0),
    Slider(" Morning        Noon            Night", 15, 284, 154, 0.2f),
    Check("Render Props", 10, 245, 100, 1),
    Check("Render Grid", 96, 245, 100, 1),
    Button("Generate Extras", 8, 186, 164, 45),
    Check("Render Nodes", 10, 221, 100),
    Check("* Road Tool", 96, 221, 100),
};
// The filter's items are numbered by their place in the text, with Buildings as 0, the one the
// window opens on.
constexpr ControlRow kBrushSelection[] = {
    Button("Back", 8, 56, 82, 41),
    Button("Next", 91, 56, 82, 42),
    Panel(PANEL_BRUSH_SELECTOR, "Dummy Brush Selector", 0, 0),
    Drop("  ", 8, 25, 164, 8, 0,
         "[ FILTER ] Buildings|[ FILTER ] Ground|[ FILTER ] Roads|[ FILTER ] Intersections|"
         "[ FILTER ] Skyscrapers|[ FILTER ] Specialty|[ FILTER ] Prefab Groups|[ FILTER ] Water"),
};
// Opens with 1 X 1 ticked. Nothing in these rows ties the four boxes together; the table gives
// just their starting states.
constexpr ControlRow kBrushSize[] = {
    Check(" 1 X 1", 14, 25, 100, 1),
    Check(" 2 X 2", 64, 25, 100),
    Check(" 4 X 4", 14, 55, 100),
    Check(" 8 X 8", 64, 55, 100),
    Panel(PANEL_BRUSH_SIZE, "Dummy Brush Size", 0, 0),
};
// Used by both the "Command Points" and the "Extras" windows, so a control changed here changes in
// both.
constexpr ControlRow kCommandPoints[] = {
    Edit("Command Point Name", 8, 20, 283),
    Button("Add Command Point to tile", 8, 50, 283, 60),
    Button("Remove Command Point from tile", 8, 80, 283, 61),
};
// Opens on the smallest counts, 8 players and 500 infantry. Command 63 takes the counts from this
// window before a game starts, so item order and captions matter to it as well as to the player.
constexpr ControlRow kMapSelection[] = {
    Button("Start Offline Practice", 8, 310, 385, 63),
    Panel(PANEL_MAP_SELECT, "Dummy Map Select", 0, 0, 120),
    Slider(" ", 18, 244, 362),
    Drop("# of Players", 32, 265, 125, 3, 0, "8|16|32|64"),
    Drop("# of CPU Infantry", 232, 265, 125, 3, 0, "500|2000|4000|6000"),
};
// "Shader Quality" opens on item 0 just until AfterViewEnvironment runs. That function finds the
// list by this caption, so renaming it here without renaming it there leaves the list on item 0.
constexpr ControlRow kViewEnvironment[] = {
    Check("Render City", 18, 25, 150, 1),
    Check("Render Terrain", 18, 40, 150, 1),
    Check("Render Water", 18, 55, 150, 1),
    Check("Render Sky / Fog", 18, 70, 150, 1),
    Check("Render Grid", 18, 85, 150, 1),
    Check("Do Grid Z-Test", 18, 100, 150),
    Check("Use Textures", 18, 115, 150, 1),
    Slider("-        Time of Day        +", 10, 265, 130, 12.0f / 24.0f),
    Button("Freelook Mode", 8, 215, 130),
    Drop("Shader Quality", 12, 185, 125, 3, 0, "Low Quality|Medium Quality|High Quality|Highest Quality"),
    Check("Do Post-Processing", 18, 130, 150),
    Button("Re-calculate Nodes", 8, 278, 130, 45),
    Check("Render Nodes", 18, 145, 150),
    Check("Render Lights", 18, 160, 150),
};
constexpr ControlRow kRoads[] = {
    Drop("Road Type ", 12, 38, 125, 3, 0, "2-Lane|3-Lane|3-Lane El-Train|3-Lane Red"),
    Button("Construct Road", 11, 72, 125, 64),
    Check("Place Streetlights", 18, 105, 150),
    Check("Reverse X/Y Order", 18, 125, 150),
};
// Selection 3 opens the list on its last item, "Specific Tile". The brush panel is the one from
// the Brush Selection window, moved up 18 units to suit this layout.
constexpr ControlRow kBuildings[] = {
    Drop("Building/Tile Type ", 12, 38, 155, 3, 3,
         "Random 1*1 Building|Single 4*4 City Block|Group X*Y City Block|Specific Tile"),
    Slider("-          Tile Browser         +", 10, 255, 160),
    Panel(PANEL_BRUSH_SELECTOR, "Dummy Brush Selector", 0, -18),
};
// Both edit fields have an empty caption, so a search by caption can't tell them apart and their
// order in the table matters. The second is the hidden one.
constexpr ControlRow kOnlineMultiplayer[] = {
    Edit("", 15, 40, 135),
    Edit("", 15, 81, 135, 1.0f),
    Button("Create New Account", 10, 140, 150, 67),
    Button("Log-In to Global Lobby", 10, 110, 150, 65),
    Panel(PANEL_MULTIPLAYER_MENU, "Multiplayer Menu Dummy", 10, 0, 150, 29),
    Button("Play on LAN Only", 10, 170, 150, 73),
};
constexpr ControlRow kWhosOnline[] = {Button("Refresh", 10, 273, 120, 81),
                                      Panel(PANEL_WHOS_ONLINE, "Dummy who is online", 0, 0)};
constexpr ControlRow kGangs[] = {
    Panel(PANEL_GANGS, "Gangs Dummy", 0, 0),
    Button("Import gang symbol", 38, 220, 128, 79),
    Button("Create a Gang", 237, 147, 120),
};
constexpr ControlRow kNews[] = {Panel(PANEL_NEWS, "News Dummy", 0, 0)};
// Cancel runs command 68, the same as "Exit" on the lobby bar.
constexpr ControlRow kConnectionStatus[] = {Panel(PANEL_CONNECTION_STATUS, "Dummy connection status", 0, 0),
                                            Button("Cancel", 25, 48, 135, 68)};
constexpr ControlRow kLoginFailed[] = {Panel(PANEL_LOGIN_FAILED, "Dummy login failed status", 0, 0),
                                       Button("Try Again", 25, 175, 135, 75)};
constexpr ControlRow kMyAccount[] = {Panel(PANEL_ACCOUNT, "Account Dummy", 0, 0)};
constexpr ControlRow kStatsAndRanks[] = {
    Panel(PANEL_STATS_AND_RANKS, "Stats and Ranks Dummy", 0, 0),
    Button("<< Last 20", 7, 24, 100, 86),
    Button("Next 20 >>", 285, 24, 100, 87),
};
// The three download buttons stand 113 units apart (70, 183, 296), one for each city of a page of
// three. "Upload a City" runs command 85, which the File window's "Browse Cities..." also uses.
constexpr ControlRow kCityBrowser[] = {
    Panel(PANEL_CITY_BROWSER, "City Browser Dummy", 0, 0),
    Button("<< Last 3", 9, 26, 100),
    Button("Next 3 >>", 291, 26, 100),
    Button("Upload a City", 138, 26, 120, 85),
    Button("Download City", 262, 70, 110),
    Button("Download City", 262, 183, 110),
    Button("Download City", 262, 296, 110),
};
// The six create buttons run consecutive commands, 88 to 93, in the order they are listed, and 94
// resets the scene.
constexpr ControlRow kPhysicsEditor[] = {
    Panel(PANEL_PHYSICS_EDITOR, "Physics Editor Dummy", 0, 0),
    Button("Create Random Box", 8, 45, 184, 88),
    Button("Create Random Sphere", 8, 70, 184, 89),
    Button("Create Random Vehicle", 8, 95, 184, 90),
    Button("Create Controllable Character", 8, 120, 184, 91),
    Button("Create Random Ragdoll", 8, 145, 184, 92),
    Button("Create Random Entity", 8, 170, 184, 93),
    Slider("Gravity", 18, 220, 165),
    Slider("Parm2", 18, 245, 165),
    Slider("Parm3", 18, 270, 165),
    Slider("Parm4", 18, 295, 165),
    Slider("Parm5", 18, 320, 165),
    Button("RESET SCENE", 8, 340, 184, 94),
};
constexpr ControlRow kCommercialTheatre[] = {Panel(PANEL_COMMERCIAL_THEATRE, "Commercial Theatre Dummy", 0, 0)};
// The controls button runs 96, the last of the numbered commands (MENU_COMMAND_LAST).
constexpr ControlRow kMotd[] = {Panel(PANEL_MOTD, "MOTD_Dummy", 0, 0), Button("View Game Controls", 8, 390, 700, 96)};
constexpr ControlRow kGameControls[] = {Panel(PANEL_GAME_CONTROLS, "Controls_Dummy", 0, 0)};

// The windows whose controls depend on the settings or the game's state, and
// what some windows do once their controls are in.

// The display modes of the resolution table, one item each; a list holds 20, so
// rows from 20 on are not offered (the selection is the row itself, which
// command 26 stores as gv_resolution).
void AddVideoSettings(CGUI* gui, int32_t slot, int32_t) {
    // Starts at 0 so that the list has a valid selection even if no current mode is written into
    // it.
    int32_t current = 0;
    GuiCurrentResolution(&current);
    // Added without items because they come from the resolution table. The loop below has to
    // follow at once, before another drop-down is added.
    AddRow(gui, slot, Drop("Screen Resolution", 20, 35, 150, 5, current, nullptr));
    for (int32_t row = 0; row < RESOLUTION_ROW_COUNT && row < GUI_LIST_ITEMS; ++row) {
        // The first row without a size ends the list. Stopping here, and not skipping the row,
        // keeps the items unbroken with each item number equal to its table row.
        if (g_resolutions[row].width <= 0 || g_resolutions[row].height <= 0) break;
        char item[48];
        // The last figure is the constant 32, so a 1024 by 768 row reads "1024 x 768 x 32".
        std::snprintf(item, sizeof(item), "%d x %d x %d", g_resolutions[row].width, g_resolutions[row].height, 32);
        AddListItem(gui, slot, row, item);
    }
    // Built anew at each opening, so the controls show the variables' present values. The
    // fullscreen box is the inverse of its variable: windowed 0 ticks it. View distance is scaled
    // by 3800, so a stored 1900 puts the slider at 0.5; whatever stores the slider has to use the
    // same factor.
    const ControlRow rows[] = {
        Drop("Texture Resolution", 220, 35, 150, 3, Choice(GV_O_TEX_QUALITY),
             "Low ( 25%% )|Medium ( 50%% )|High ( 100%% )"),
        Drop("Texture Filtering", 20, 115, 150, 3, 0,
             "Linear|Bilinear|Trilinear|2X Anisotropic|4X Anisotropic|8X Anisotropic"),
        Drop("Post Processing", 220, 115, 150, 2, Choice(GV_O_POST_PROCESS), "None|HDR Bloom|HDR Bloom / God Rays"),
        Drop("Water Quality", 20, 155, 150, 2, Choice(GV_O_WATER_QUALITY),
             "Low Quality Diffuse|High Quality Reflection"),
        Drop("Terrain Quality", 220, 155, 150, 2, Choice(GV_O_TERRAIN_QUALITY),
             "Low Quality|Medium Quality|High Quality"),
        Drop("Fullscreen Antialiasing", 20, 75, 150, 3, Choice(GV_O_FSAA), "None|2x FSAA)|4x FSAA)|8x FSAA)"),
        Drop("Shader Quality", 220, 75, 150, 3, Choice(GV_O_SHADER_QUALITY), "Low Quality|Medium Quality|High Quality"),
        Check(" Run in Fullscreen", 25, 190, 150, Variable(GV_WINDOWED) == 0.0f ? 1 : 0),
        Check(" Display FPS Counter", 25, 210, 150, Variable(GV_SHOWFPS) != 0.0f ? 1 : 0),
        Slider("-         View Distance         +", 220, 210, 150, Variable(GV_O_VIEW_DIST) / 3800.0f),
        // The apply stores the slider's own 0..1 value, so the slider opens at that value.
        Slider("-      God Ray Quality      +", 220, 240, 150, Variable(GV_O_GOD_RAY_AMT)),
        Button("Apply & Save Settings", 15, 253, 370, 26),
        Panel(PANEL_DISPLAY_SETTINGS, "display settings dummy", 15, 253, 370),
        Check(" Render Humans", 25, 230, 150, Variable(GV_O_HUMANS) != 0.0f ? 1 : 0),
    };
    for (const ControlRow& row : rows) AddRow(gui, slot, row);
}

void AddAudioSettings(CGUI* gui, int32_t slot, int32_t) {
    // Both volumes are stored in the slider's own scale and go in without conversion.
    AddRow(gui, slot, Slider("-     Music Volume    +", 17, 90, 220, Variable(GV_MUSICVOLUME)));
    AddRow(gui, slot, Slider("-      SFX Volume     +", 17, 130, 220, Variable(GV_SFXVOLUME)));
    AddRow(gui, slot, Panel(PANEL_AUDIO_SETTINGS, "Controls_Dummy", 0, 0));
}

// Serves the four file windows; kind decides just the filter list. "Open" runs command 97, also in
// the "Save File..." window, and "Cancel" runs 10, which closes the top window.
void AddFileDialog(CGUI* gui, int32_t slot, int32_t kind) {
    AddRow(gui, slot, Panel(PANEL_FILE_BROWSER, "Dummy file browser", 0, 0));
    AddRow(gui, slot, Button("Open", 268, 217, 75, MENU_COMMAND_TAKE_FILE));
    AddRow(gui, slot, Button("Cancel", 268, 245, 75, 10));
    AddRow(gui, slot, Edit(" ", 58, 215, 200));
    // Each filter list opens on "All Files": item 4 of the image list, item 1 of the city list and
    // item 0 of the plain one. A new file type put before it has to raise that selection by one.
    if (kind == MENU_WINDOW_OPEN_IMAGE)
        AddRow(gui, slot,
               Drop(" ", 58, 245, 200, 2, 4,
                    "Bitmap Images (*.bmp)|Jpeg Images (*.jpg)|Targa Images (*.tga)|PNG Images (*.png)|"
                    "All Files (*.*)"));
    else if (kind == MENU_WINDOW_OPEN_CITY)
        AddRow(gui, slot, Drop(" ", 58, 245, 200, 2, 1, "Brontax Online Cities (*.cty)|All Files (*.*)"));
    else
        AddRow(gui, slot, Drop(" ", 58, 245, 200, 2, 0, "All Files (*.*)"));
    // The start folder is a list item of its own, whatever it holds.
    const char* const drives[] = {"C:\\", GuiStartDirectory(), "D:\\", "E:\\", "F:\\", "G:\\", "H:\\"};
    // Goes straight to AddControl because the items come from an array: a folder name run through
    // the "|" text could be split. Selection 1 is the start folder, so it has to stay second in
    // the array. If the list can't be added, the browser is not opened either.
    if (!AddControl(gui, slot, 0, " ", 57, 25, 260, CONTROL_DROPDOWN, 0, 2, 1)) return;
    int32_t item = 0;
    for (const char* drive : drives) AddListItem(gui, slot, item++, drive);
    // Comes last, once the name field, the filter and the folder list are in the window.
    OpenFileBrowser(gui, slot);
}

void AddMenu(CGUI* gui, int32_t slot, int32_t) {
    // Read once, so that both buttons that depend on it agree.
    const uint8_t spectating = GuiSpectatorMode();
    // A spectator can't resume and finds the button greyed out; otherwise it runs command 10,
    // which closes the top window, this one.
    AddRow(gui, slot, Button("Resume", 20, 30, 100, 10, spectating ? DISABLED : 0));
    AddRow(gui, slot, Button("Load", 20, 65, 100, 0, DISABLED));
    AddRow(gui, slot, Button("Save", 20, 100, 100, 0, DISABLED));
    // One place holds either of two buttons: a player sees "Spectate", a spectator sees a greyed
    // "Join Game".
    AddRow(gui, slot,
           spectating ? Button("Join Game", 150, 30, 100, 52, DISABLED) : Button("Spectate", 150, 30, 100, 51));
    AddRow(gui, slot, Button("Options", 150, 65, 100, 3));
    AddRow(gui, slot, Button("Main Menu", 150, 100, 100, 9));
}

void AddCarDealership(CGUI* gui, int32_t slot, int32_t) {
    // The window's size depends on the screen, so the buttons are placed from its right and bottom
    // edges. In a window of 799 by 599 they stand at y = 554, with "Next Vehicle" at x = 691 and
    // "Buy Vehicle" centred at x = 324.5.
    const float w = gui->m_windows[slot].width, h = gui->m_windows[slot].height;
    AddRow(gui, slot, Panel(PANEL_CAR_DEALERSHIP, "Dealership dummy control", 0, 0));
    AddRow(gui, slot, Button("Previous Vehicle", 8, h - 45, 100));
    AddRow(gui, slot, Button("Previous Vehicle", 8, h - 45, 100, 49));
    AddRow(gui, slot, Button("Next Vehicle", w - 108, h - 45, 100, 48));
    AddRow(gui, slot, Button("Buy Vehicle", w * 0.5f - 75, h - 45, 150, 50));
    // Written into the open window directly and not through the table's frame column, which gives
    // this kind FRAME_CLOSABLE.
    gui->m_windows[slot].frameStyle = MENU_WINDOW_CAR_DEALERSHIP_STYLE;
}

void AddSmallServerFinder(CGUI* gui, int32_t slot, int32_t) {
    // Read before the controls are added, because PlayerNameFile fills the name field two rows
    // below.
    ReadPlayerNameFile();
    AddRow(gui, slot, Check("Search Only For LAN Games", 40, 55, 100, 1));
    AddRow(gui, slot, Edit(PlayerNameFile, 70, 25, 140));
    AddRow(gui, slot, Panel(PANEL_LAN_LIST, "Dummy server finder", 0, 0));
    AddRow(gui, slot, Button("Join Selected Server", 8, 280, 204, 31));
    AddRow(gui, slot, Button("Update Server List", 8, 310, 204, 30));
    AddRow(gui, slot, Button("Add Server To List", 8, 340, 204));
    AddRow(gui, slot, Button("Remove Selected Server", 8, 370, 204));
    // Started after the list panel is in; opening the window again starts another search.
    StartLanSearch();
}

void AddLargeServerFinder(CGUI* gui, int32_t slot, int32_t) {
    // Mirrors lanOnlyMode, where the small finder opens with its box ticked regardless.
    AddRow(gui, slot, Check("Search Only For LAN Games", 200, 52, 100, lanOnlyMode ? 1 : 0));
    AddRow(gui, slot, Panel(PANEL_SERVER_FINDER, "Dummy server finder", 8, 70));
    AddRow(gui, slot, Button("Join Selected Server", 10, 25, 188, 31));
    AddRow(gui, slot, Button("Update Server List", 193, 25, 188, 30));
    AddRow(gui, slot, Button("View Server Info", 381, 25, 188));
    AddRow(gui, slot, Check("Only Show Ranked Servers", 20, 52, 100));
    StartLanSearch();
}

void AddLobbyBar(CGUI* gui, int32_t slot, int32_t) {
    // In LAN mode the buttons for who's online, account, news, ranks and options are greyed out,
    // leaving "Server Finder" and "Exit". "Map Browser" and "Clans" are greyed out in both modes.
    const int32_t d = lanOnlyMode ? DISABLED : 0;
    const ControlRow rows[] = {
        Button("Server Finder", 10, 25, 85, 70),
        Button("Who's Online", 100, 25, 85, 69, d),
        Button("My Account", 190, 25, 75, 82, d),
        Button("News", 270, 25, 75, 72, d),
        Button("Exit", 350, 25, 60, 68),
        Button("Map Browser", 40, 54, 85, 84, DISABLED),
        Button("Stats & Ranks", 130, 54, 85, 83, d),
        Button("Clans", 220, 54, 75, 71, DISABLED),
        Button("Options", 300, 54, 75, 3, d),
        Panel(PANEL_GLOBAL_LOBBY, "GlobalLobbyDummy", 0, 0),
    };
    for (const ControlRow& row : rows) AddRow(gui, slot, row);
    // Sets the same flag as the main menu does in HoldTheWorld, so the bar counts as an active
    // menu too.
    gui->m_menuActive = 1;
}

void AddFileWindow(CGUI* gui, int32_t slot, int32_t) {
    // The field opens with the present city name as its text, so the window is built here and not
    // from a fixed table.
    AddRow(gui, slot, Edit(GuiCityName(), 8, 20, 186));
    AddRow(gui, slot, Button("Load City", 8, 50, 186, 47));
    AddRow(gui, slot, Button("Save City", 8, 80, 186, 46));
    AddRow(gui, slot, Button("Clear City", 8, 110, 186, 43));
    AddRow(gui, slot, Button("Generate City", 8, 140, 186, 15));
    // The cities folder through the file browser: open a city, or save under a name.
    AddRow(gui, slot, Button("Browse Cities...", 8, 170, 186, 85));
    // Uses a command past MENU_COMMAND_LAST, so a range check against 1 to 96 has to let 98
    // through separately.
    AddRow(gui, slot, Button("Save City As...", 8, 200, 186, MENU_COMMAND_SAVE_CITY_AS));
}

// The terrain brush starts 8 cells wide at half strength.
constexpr float kEditorBrushSizeStart = 0.25f;
constexpr float kEditorBrushStrengthStart = 0.5f;

void AddTerrain(CGUI* gui, int32_t slot, int32_t) {
    AddRow(gui, slot, Slider("-     Terrain Brush Size    +", 10, 50, 130, kEditorBrushSizeStart));
    AddRow(gui, slot, Slider("-   Terrain Brush Strength  +", 10, 90, 130, kEditorBrushStrengthStart));
    AddRow(gui, slot,
           Drop("Terrain Tool", 12, 110, 125, 3, 0,
                "Adjust Height|Flatten Height|Erase Tiles|Place Trees|Adjust Terrain Color|Beach|Average Heights"));
    // Opens at the present map size, unlike the water level below, which opens at the middle of
    // its travel.
    AddRow(gui, slot, Slider("-          Map Size         +", 10, 160, 130, GuiMapSizeSlider()));
    AddRow(gui, slot, Slider("-         Water Level       +", 10, 190, 130, 0.5f));
}

// Runs when the main menu has its controls. It marks the menu active and writes 0 through the
// returned pointer into the camera's first coordinate; the other coordinates are left as they
// were.
void HoldTheWorld(CGUI* gui, int32_t, int32_t) {
    gui->m_menuActive = 1;
    GuiCameraPosition()[0] = 0.0f;
}
// Clears what an earlier lobby left behind, so that a newly opened one starts with nothing
// hovered.
void AfterLobby(CGUI*, int32_t, int32_t) { ClearLobbyHover(); }
void AfterOnlineMultiplayer(CGUI*, int32_t, int32_t) { ReadPlayerNameFile(); }
// Asks the server again at each opening, with the current time passed along for the request.
void AfterWhosOnline(CGUI*, int32_t, int32_t) { RequestWhosOnline(&g_masterClient, GuiNow()); }
void AfterStatsAndRanks(CGUI*, int32_t, int32_t) { RequestRankings(&g_masterClient); }
// Sets the flag as soon as the window exists, before its panel has been handled for the first
// time.
void AfterPhysicsEditor(CGUI*, int32_t, int32_t) { physicsEditorOpen = 1; }
// The list opens on the shadow filtering the editor applies.
void AfterViewEnvironment(CGUI* gui, int32_t slot, int32_t) {
    // A list that isn't found is left alone. The selection is kept as a float, hence the cast from
    // the filter number.
    if (CGUIControl* list = FindControl(gui, slot, "Shader Quality"))
        list->selection = float(g_cityEditor.shadowFilter);
}

void AfterCommercialTheatre(CGUI* gui, int32_t, int32_t) {
    // A result of 0 from Setup clears the placeholder texture; with other results the placeholder
    // stays.
    if (g_videoTexture.Setup() == 0) gui->m_textures[GUI_TEXTURE_COMMERCIAL_PLACEHOLDER].Clear();
}

// A window kind: its title, size and frame, its fixed controls, and what it
// adds or does after them.
struct WindowRow {
    // Null for the lobby bar, whose title changes with the mode; read titles through
    // MenuWindowTitle and not from the table.
    const char* title;
    // Zero for the car dealership, whose size OpenMenuWindow works out from the screen.
    int32_t width, height;
    int32_t frame;
    // Points into one of the constant tables above, or is null with a count of 0 for windows built
    // entirely by their function.
    const ControlRow* rows;
    int32_t rowCount;
    // May be null. It runs after the fixed controls are in, so it can look them up, and it gets
    // kind so that one function can serve several windows.
    void (*after)(CGUI* gui, int32_t slot, int32_t kind);
};

constexpr int C = FRAME_CLOSABLE;
constexpr int F = FRAME_FIXED;
// Fills two fields of a row, the pointer and the count; kMainMenu gives 6. The argument must be
// the array itself, since sizeof on a pointer would give a wrong count.
#define ROWS(table) table, int32_t(sizeof(table) / sizeof(table[0]))
// Stands for the same two fields, so that the function after them stays in its place.
#define NO_ROWS nullptr, 0

// Credits, Load Game and three of the settings pages hold no controls; Extras names
// the command points.
const WindowRow kWindows[MENU_WINDOW_KIND_COUNT] = {
    {"Main Menu", 230, 340, F, ROWS(kMainMenu), HoldTheWorld},
    {"City Editor", 640, 490, C, ROWS(kCityEditor), nullptr},
    {"Options", 200, 270, C, ROWS(kOptions), nullptr},
    {"Practice Offline", 524, 542, C, ROWS(kPracticeOffline), nullptr},
    {"Credits", 200, 350, C, NO_ROWS, nullptr},
    {"Load Game", 200, 350, C, NO_ROWS, nullptr},
    {"Menu", 270, 140, C, NO_ROWS, AddMenu},
    {"City Map", 300, 330, C, ROWS(kCityMap), nullptr},
    {"Business Overview", 250, 250, C, ROWS(kBusinessOverview), nullptr},
    {"Windows", 76, 178, F, ROWS(kWindowList), nullptr},
    {"Weapons Market", 420, 366, C, ROWS(kWeaponsMarket), nullptr},
    {"Gang Manager", 470, 450, C, ROWS(kGangManager), nullptr},
    {"Debug", 100, 189, C, ROWS(kDebug), nullptr},
    {"Recruit Gangsters", 465, 295, C, ROWS(kRecruit), nullptr},
    {"Diplomacy", 341, 225, C, ROWS(kDiplomacy), nullptr},
    {"Drug Market", 370, 237, C, ROWS(kDrugMarket), nullptr},
    {"Time Adjustment", 150, 70, C, ROWS(kTimeAdjustment), nullptr},
    {"Car Dealership", 0, 0, C, NO_ROWS, AddCarDealership},
    {"You Lose!", 414, 363, F, ROWS(kYouLose), nullptr},
    {"You Win!", 414, 363, F, ROWS(kYouWin), nullptr},
    {"Help/Controls", 214, 380, C, ROWS(kHelp), nullptr},
    {"Server Finder", 220, 406, C, NO_ROWS, AddSmallServerFinder},
    {"Lobby", 500, 450, F, ROWS(kLobby), AfterLobby},
    {"MP3 Player", 204, 288, C, ROWS(kMp3Player), nullptr},
    {"Vote for Game Mode", 145, 255, C, ROWS(kGameModeVote), nullptr},
    {"City Editor", 180, 304, C, ROWS(kCityEditorSmall), nullptr},
    {"Brush Selection", 180, 258, C, ROWS(kBrushSelection), nullptr},
    {"Brush Size", 120, 87, C, ROWS(kBrushSize), nullptr},
    {"Video Settings", 400, 290, C, NO_ROWS, AddVideoSettings},
    {"Audio Settings", 260, 180, C, NO_ROWS, AddAudioSettings},
    {"Gameplay Settings", 260, 180, C, NO_ROWS, nullptr},
    {"Control Settings", 260, 400, C, NO_ROWS, nullptr},
    {"Online Settings", 260, 300, C, NO_ROWS, nullptr},
    {"Command Points", 300, 110, C, ROWS(kCommandPoints), nullptr},
    {"Map Selection", 400, 350, C, ROWS(kMapSelection), nullptr},
    {"File", 200, 240, C, NO_ROWS, AddFileWindow},
    {"View / Environment", 150, 312, C, ROWS(kViewEnvironment), AfterViewEnvironment},
    {"Terrain", 150, 210, C, NO_ROWS, AddTerrain},
    {"Roads", 150, 150, C, ROWS(kRoads), nullptr},
    {"Buildings", 180, 280, C, ROWS(kBuildings), nullptr},
    {"Extras", 300, 110, C, ROWS(kCommandPoints), nullptr},
    {"Online / Multiplayer", 170, 210, C, ROWS(kOnlineMultiplayer), AfterOnlineMultiplayer},
    {nullptr, 420, 90, F, NO_ROWS, AddLobbyBar},
    {"Who's Online", 140, 310, C, ROWS(kWhosOnline), AfterWhosOnline},
    {"Server Finder", 575, 454, C, NO_ROWS, AddLargeServerFinder},
    {"Gangs", 450, 400, C, ROWS(kGangs), nullptr},
    {"News", 350, 250, C, ROWS(kNews), nullptr},
    {"Connection Status", 190, 90, F, ROWS(kConnectionStatus), nullptr},
    {"Login Failed!", 190, 220, F, ROWS(kLoginFailed), nullptr},
    {"Open Image...", 353, 280, F, NO_ROWS, AddFileDialog},
    {"Open City...", 353, 280, F, NO_ROWS, AddFileDialog},
    {"Open File...", 353, 280, F, NO_ROWS, AddFileDialog},
    {"Save File...", 353, 280, F, NO_ROWS, AddFileDialog},
    {"My Account", 335, 200, C, ROWS(kMyAccount), nullptr},
    {"Statistics and Ranks", 390, 420, C, ROWS(kStatsAndRanks), AfterStatsAndRanks},
    {"City Browser", 400, 400, C, ROWS(kCityBrowser), nullptr},
    {"Physics Editor", 200, 375, C, ROWS(kPhysicsEditor), AfterPhysicsEditor},
    {"Commercial Theatre", 336, 278, C, ROWS(kCommercialTheatre), AfterCommercialTheatre},
    {"[ BRONTAX ONLINE ] Message Of the Day", 717, 422, C, ROWS(kMotd), nullptr},
    {"Game Controls", 716, 370, C, ROWS(kGameControls), nullptr},
};

#undef ROWS
#undef NO_ROWS

}  // namespace

// Gives null for a number outside the table, so callers have to check before using the text.
const char* MenuWindowTitle(int32_t kind) {
    if (kind < 0 || kind >= MENU_WINDOW_KIND_COUNT) return nullptr;
    // The mode is read at each call. lanOnlyMode has to be set before the bar is opened, and if it
    // changes while the bar is open, this no longer returns the title it was opened under.
    if (kind == MENU_WINDOW_LOBBY_BAR) return lanOnlyMode ? kLanLobbyTitle : kGlobalLobbyTitle;
    return kWindows[kind].title;
}

// The two position arguments are ignored. Returns the window's slot, or -1 for an unknown kind or
// when no window could be opened.
int32_t OpenMenuWindow(CGUI* gui, int32_t kind, float, float) {
    if (kind < 0 || kind >= MENU_WINDOW_KIND_COUNT) {
        WriteLog("CGUI::[Unknown window kind %d]", kind);
        return -1;
    }
    // The table is indexed by kind, so its rows must keep the order of the window kinds. A kind
    // added to the count without a row of its own would get an empty one, with no title or size.
    const WindowRow& window = kWindows[kind];
    int32_t width = window.width, height = window.height;
    if (kind == MENU_WINDOW_CAR_DEALERSHIP) {
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        // Takes about two thirds of the screen with the fraction dropped: 1200 by 900 gives 799 by
        // 599.
        width = int32_t(w * 0.666);
        height = int32_t(h * 0.666);
    }
    // Titles are not unique: "City Editor" and "Server Finder" each belong to two kinds, so a
    // title alone doesn't tell which of the two is meant.
    const int32_t slot = OpenWindowByTitle(gui, width, height, MenuWindowTitle(kind), window.frame);
    // Without a slot there is nothing to fill, so no controls are added, the window's function
    // doesn't run and no sound is played.
    if (slot < 0) return -1;
    // Fixed controls go in first and in table order. The function that follows relies on this:
    // AfterViewEnvironment looks for a drop-down these rows have added.
    for (int32_t r = 0; r < window.rowCount; ++r) AddRow(gui, slot, window.rows[r]);
    if (window.after) window.after(gui, slot, kind);
    // Played once the window is complete, also when some of its controls could not be added.
    GuiPlayCue("Menu_Window_Open");
    return slot;
}
