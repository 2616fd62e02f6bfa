// The menu windows: the table of kinds with their titles, sizes and frames, and
// the controls each window adds in its fixed order.
#include "ui/menu_windows.h"

#include <cstdio>

#include "base/console_variables.h"
#include "base/log.h"
#include "base/settings_files.h"
#include "devices/graphics_device.h"
#include "devices/video_texture.h"
#include "net/client.h"
#include "net/lan_search.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"

namespace {

struct WindowRow {
    const char* title;
    int32_t width, height;
    int32_t frame;
};

constexpr int C = FRAME_CLOSABLE;
constexpr int F = FRAME_FIXED;
constexpr const char* kLanLobbyTitle = "Brontax Online Local Network (LAN) Game Lobby";
constexpr const char* kGlobalLobbyTitle = "Brontax Online Online Global Lobby";

const WindowRow kWindows[MENU_WINDOW_KIND_COUNT] = {
    {"Main Menu", 230, 340, F},
    {"City Editor", 640, 490, C},
    {"Options", 200, 270, C},
    {"Practice Offline", 524, 542, C},
    {"Credits", 200, 350, C},
    {"Load Game", 200, 350, C},
    {"Menu", 270, 140, C},
    {"City Map", 300, 330, C},
    {"Business Overview", 250, 250, C},
    {"Windows", 76, 178, F},
    {"Weapons Market", 420, 366, C},
    {"Gang Manager", 470, 450, C},
    {"Debug", 100, 189, C},
    {"Recruit Gangsters", 465, 295, C},
    {"Diplomacy", 341, 225, C},
    {"Drug Market", 370, 237, C},
    {"Time Adjustment", 150, 70, C},
    {"Car Dealership", 0, 0, C},
    {"You Lose!", 414, 363, F},
    {"You Win!", 414, 363, F},
    {"Help/Controls", 214, 380, C},
    {"Server Finder", 220, 406, C},
    {"Lobby", 500, 450, F},
    {"MP3 Player", 204, 288, C},
    {"Vote for Game Mode", 145, 255, C},
    {"City Editor", 180, 304, C},
    {"Brush Selection", 180, 258, C},
    {"Brush Size", 120, 87, C},
    {"Video Settings", 400, 290, C},
    {"Audio Settings", 260, 180, C},
    {"Gameplay Settings", 260, 180, C},
    {"Control Settings", 260, 400, C},
    {"Online Settings", 260, 300, C},
    {"Command Points", 300, 110, C},
    {"Map Selection", 400, 350, C},
    {"File", 200, 180, C},
    {"View / Environment", 150, 312, C},
    {"Terrain", 150, 210, C},
    {"Roads", 150, 150, C},
    {"Buildings", 180, 280, C},
    {"Extras", 200, 150, C},
    {"Online / Multiplayer", 170, 210, C},
    {nullptr, 420, 90, F},
    {"Who's Online", 140, 310, C},
    {"Server Finder", 575, 454, C},
    {"Gangs", 450, 400, C},
    {"News", 350, 250, C},
    {"Connection Status", 190, 90, F},
    {"Login Failed!", 190, 220, F},
    {"Open Image...", 353, 280, F},
    {"Open City...", 353, 280, F},
    {"Open File...", 353, 280, F},
    {"Save File...", 353, 280, F},
    {"My Account", 335, 200, C},
    {"Statistics and Ranks", 390, 420, C},
    {"City Browser", 400, 400, C},
    {"Physics Editor", 200, 375, C},
    {"Commercial Theatre", 336, 278, C},
    {"[ BRONTAX ONLINE ] Message Of the Day", 717, 422, C},
    {"Game Controls", 716, 370, C},
};

constexpr int DISABLED = 2;

// Adds the controls of one window.
class Builder {
public:
    Builder(CGUI* gui, int32_t slot) : m_gui(gui), m_slot(slot) {}

    void Button(const char* text, float x, float y, int32_t width, int32_t command = 0, int32_t state = 0) {
        AddControl(m_gui, m_slot, state, text, x, y, width, CONTROL_BUTTON, 0, 0, command);
    }
    void Check(const char* text, float x, float y, int32_t width, int32_t state = 0) {
        AddControl(m_gui, m_slot, state, text, x, y, width, CONTROL_CHECKBOX, 0, 0, 0);
    }
    void Edit(const char* text, float x, float y, int32_t width, float hidden = 0) {
        AddControl(m_gui, m_slot, 0, text, x, y, width, CONTROL_TEXTEDIT, hidden, 0, 0);
    }
    void Slider(const char* text, float x, float y, int32_t width, float value = 0) {
        AddControl(m_gui, m_slot, 0, text, x, y, width, CONTROL_SLIDER, 0, value, 0);
    }
    void Drop(const char* text, float x, float y, int32_t width, int32_t rows, int32_t selection,
              std::initializer_list<const char*> items) {
        if (!AddControl(m_gui, m_slot, 0, text, x, y, width, CONTROL_DROPDOWN, 0, float(rows), selection)) return;
        int32_t i = 0;
        for (const char* item : items) AddListItem(m_gui, m_slot, i++, item);
    }
    void Panel(int32_t kind, const char* text, float x, float y, int32_t width = 0, int32_t state = 0,
               int32_t value = 0) {
        AddControl(m_gui, m_slot, state, text, x, y, width, kind, 0, 0, value);
    }
    void Label(const char* text, float x, float y, int32_t width) {
        AddControl(m_gui, m_slot, 0, text, x, y, width, CONTROL_LABEL, 0, 0, 0);
    }

private:
    CGUI* m_gui;
    int32_t m_slot;
};

float Variable(int row) { return ConsoleVariables[row].value; }
int32_t Choice(int row) { return int32_t(Variable(row)); }

void ReadPlayerNameFile() { LoadPlayerName("PlayerName.set"); }

void StartLanSearch() {
    if (g_client.m_peer)
        SearchLanServers(g_client.m_peer);
    else
        WriteLog("CGUI::[No network client: the LAN search is not started]");
}

void TargetMissing(const char* what) {
    WriteLog("CGUI::[This window needs %s, which this build does not have yet]", what);
}

// The display modes of the resolution table, one item each; a list holds 20, so
// rows from 20 on are not offered (the selection is the row itself, which
// command 26 stores as gv_resolution).
void AddVideoSettings(CGUI* gui, Builder& b, int32_t slot) {
    int32_t current = 0;
    GuiCurrentResolution(&current);
    b.Drop("Screen Resolution", 20, 35, 150, 5, current, {});
    for (int32_t row = 0; row < RESOLUTION_ROW_COUNT && row < GUI_LIST_ITEMS; ++row) {
        if (g_resolutions[row].width <= 0 || g_resolutions[row].height <= 0) break;
        char item[48];
        std::snprintf(item, sizeof(item), "%d x %d x %d", g_resolutions[row].width, g_resolutions[row].height, 32);
        AddListItem(gui, slot, row, item);
    }
    b.Drop("Texture Resolution", 220, 35, 150, 3, Choice(GV_O_TEX_QUALITY),
           {"Low ( 25%% )", "Medium ( 50%% )", "High ( 100%% )"});
    b.Drop("Texture Filtering", 20, 115, 150, 3, 0,
           {"Linear", "Bilinear", "Trilinear", "2X Anisotropic", "4X Anisotropic", "8X Anisotropic"});
    b.Drop("Post Processing", 220, 115, 150, 2, Choice(GV_O_POST_PROCESS),
           {"None", "HDR Bloom", "HDR Bloom / God Rays"});
    b.Drop("Water Quality", 20, 155, 150, 2, Choice(GV_O_WATER_QUALITY),
           {"Low Quality Diffuse", "High Quality Reflection"});
    b.Drop("Terrain Quality", 220, 155, 150, 2, Choice(GV_O_TERRAIN_QUALITY),
           {"Low Quality", "Medium Quality", "High Quality"});
    b.Drop("Fullscreen Antialiasing", 20, 75, 150, 3, Choice(GV_O_FSAA), {"None", "2x FSAA)", "4x FSAA)", "8x FSAA)"});
    b.Drop("Shader Quality", 220, 75, 150, 3, Choice(GV_O_SHADER_QUALITY),
           {"Low Quality", "Medium Quality", "High Quality"});
    b.Check(" Run in Fullscreen", 25, 190, 150, Variable(GV_WINDOWED) == 0.0f ? 1 : 0);
    b.Check(" Display FPS Counter", 25, 210, 150, Variable(GV_SHOWFPS) != 0.0f ? 1 : 0);
    b.Slider("-         View Distance         +", 220, 210, 150, Variable(GV_O_VIEW_DIST) / 3800.0f);
    // The apply stores the slider's own 0..1 value, so the slider opens at that value.
    b.Slider("-      God Ray Quality      +", 220, 240, 150, Variable(GV_O_GOD_RAY_AMT));
    b.Button("Apply & Save Settings", 15, 253, 370, 26);
    b.Panel(PANEL_DISPLAY_SETTINGS, "display settings dummy", 15, 253, 370);
    b.Check(" Render Humans", 25, 230, 150, Variable(GV_O_HUMANS) != 0.0f ? 1 : 0);
}

void AddFileDialog(Builder& b, int32_t kind) {
    b.Panel(PANEL_FILE_BROWSER, "Dummy file browser", 0, 0);
    b.Button("Open", 268, 217, 75);
    b.Button("Cancel", 268, 245, 75, 10);
    b.Edit(" ", 58, 215, 200);
    if (kind == MENU_WINDOW_OPEN_IMAGE)
        b.Drop(" ", 58, 245, 200, 2, 4,
               {"Bitmap Images (*.bmp)", "Jpeg Images (*.jpg)", "Targa Images (*.tga)", "PNG Images (*.png)",
                "All Files (*.*)"});
    else if (kind == MENU_WINDOW_OPEN_CITY)
        b.Drop(" ", 58, 245, 200, 2, 1, {"Brontax Online Cities (*.cty)", "All Files (*.*)"});
    else
        b.Drop(" ", 58, 245, 200, 2, 0, {"All Files (*.*)"});
    b.Drop(" ", 57, 25, 260, 2, 1, {"C:\\", GuiStartDirectory(), "D:\\", "E:\\", "F:\\", "G:\\", "H:\\"});
}

void AddControls(CGUI* gui, int32_t slot, int32_t kind, Builder& b) {
    const CGUIWindow& window = gui->m_windows[slot];
    switch (kind) {
        case MENU_WINDOW_MAIN_MENU:
            b.Button("Practice Offline", 50, 40, 130, 62);
            b.Button("Multiplayer", 50, 90, 130, 66);
            b.Button("Options", 50, 140, 130, 3);
            b.Button("Commercial Theatre", 50, 190, 130, 95, DISABLED);
            b.Button("Credits", 50, 240, 130, 5, DISABLED);
            b.Button("Quit", 50, 290, 130, 1);
            gui->m_menuActive = 1;
            GuiCameraPosition()[0] = 0.0f;
            break;
        case MENU_WINDOW_CITY_EDITOR:
            b.Label("MapEditor", 10, 25, 100);
            b.Slider("Tile Brush", 20, 435, 380);
            b.Drop("Brush", 450, 80, 170, 9, 0,
                   {"Standard", "Random 1x1 Building", "Random 2x2 Skyscraper", "Random 3x3 Skyscraper",
                    "4 Lane Road,2 way", "3x3 City Block", "4x4 City Block", "3x3 Curve", "8x (Std. Brush)"});
            b.Button("Rotate Tile", 10, 450, 110, 11);
            b.Edit("Map Name", 450, 30, 130);
            b.Button("Fill", 140, 450, 100, 12);
            b.Button("Load", 480, 450, 70, 13);
            b.Button("Save", 560, 450, 70, 14);
            b.Button("Generate", 260, 450, 100, 15);
            break;
        case MENU_WINDOW_OPTIONS:
            b.Button("Video Settings", 10, 33, 180, 53);
            b.Button("Audio Settings", 10, 83, 180, 54);
            b.Button("Gameplay Settings", 10, 133, 180, 55);
            b.Button("Control Settings", 10, 183, 180, 56);
            b.Button("Online Settings", 10, 233, 180, 57);
            break;
        case MENU_WINDOW_PRACTICE_OFFLINE:
            b.Panel(PANEL_MAP_PICKER, "-", 15, 20, 64);
            break;
        case MENU_WINDOW_MENU: {
            const uint8_t spectating = GuiSpectatorMode();
            b.Button("Resume", 20, 30, 100, 10, spectating ? DISABLED : 0);
            b.Button("Load", 20, 65, 100, 0, DISABLED);
            b.Button("Save", 20, 100, 100, 0, DISABLED);
            if (!spectating)
                b.Button("Spectate", 150, 30, 100, 51);
            else
                b.Button("Join Game", 150, 30, 100, 52, DISABLED);
            b.Button("Options", 150, 65, 100, 3);
            b.Button("Main Menu", 150, 100, 100, 9);
            break;
        }
        case MENU_WINDOW_CITY_MAP:
            b.Panel(PANEL_CITY_MAP, "Dummy", 19, 27, 100);
            b.Check("Territory", 20, 288, 100);
            b.Check("Crime", 20, 306, 100);
            b.Check("$ Value", 100, 288, 100);
            b.Check("Gangsters", 100, 306, 100);
            b.Check("Drug Demand", 180, 288, 100);
            b.Check("Police Density", 180, 306, 100);
            break;
        case MENU_WINDOW_BUSINESS_OVERVIEW:
            b.Panel(PANEL_BUSINESS_OVERVIEW, "Dummy", 0, 0, 100);
            break;
        case MENU_WINDOW_WINDOWS:
            b.Panel(PANEL_WINDOW_LIST, "Dummy", 8, 25, 100);
            break;
        case MENU_WINDOW_WEAPONS_MARKET:
            b.Panel(PANEL_WEAPONS_MARKET, "Dummy", 8, 27, 100);
            b.Button("Prev. Page", 10, 245, 100, 16);
            b.Button("Next Page", 305, 245, 100, 17);
            b.Button("Buy Weapon", 285, 285, 120, 28);
            b.Button("Buy Ammunition", 285, 323, 120);
            break;
        case MENU_WINDOW_GANG_MANAGER:
            b.Panel(PANEL_GANG_MANAGER, "Dummy", 8, 27, 100);
            b.Slider("Unused Resources", 18, 357, 440);
            b.Button("Next>", 395, 312, 64, 19);
            b.Button("<Back", 328, 312, 64, 18);
            b.Button("View Gangster", 218, 50, 100, 35);
            b.Button("Control Gangster", 218, 85, 100, 34);
            b.Button("Auto Assign All", 218, 119, 100);
            b.Button("ORDER [ Return to HQ ]", 18, 197, 145);
            b.Button("ORDER [ Collect money ]", 173, 230, 145);
            b.Button("ORDER [ Expand territory ]", 173, 197, 145);
            b.Button("ORDER [ Sell drugs ]", 18, 230, 145);
            break;
        case MENU_WINDOW_DEBUG:
            b.Panel(PANEL_DEBUG, "Dummy", 8, 27, 120);
            break;
        case MENU_WINDOW_RECRUIT:
            b.Panel(PANEL_RECRUIT, "Dummy", 8, 27, 100);
            b.Button("Prev. Page", 10, 245, 100, 23);
            b.Button("Next Page", 355, 245, 100, 24);
            b.Button("Hire Gangster", 119, 257, 230, 25);
            break;
        case MENU_WINDOW_DIPLOMACY:
            b.Panel(PANEL_DIPLOMACY, "Dummy", 6, 24, 120);
            b.Slider("Diplomatic Stance", 42, 200, 265);
            break;
        case MENU_WINDOW_DRUG_MARKET:
            b.Panel(PANEL_DRUG_MARKET, "Dummy", 10, 12, 120);
            b.Drop("Drug Type", 187, 31, 165, 7, 0,
                   {"Marijuana", "Cocaine", "Opium", "Crack", "Ecstasy", "Heroin", "Crystal Meth"});
            b.Button("Purchase", 187, 199, 165, 39);
            b.Slider("Amount to buy (in grams)", 192, 90, 155);
            break;
        case MENU_WINDOW_TIME_ADJUSTMENT:
            b.Slider("1X           Speed            8X", 15, 48, 120);
            b.Panel(PANEL_TIME_CONTROL, "DummyTimeControl", 15, 48, 120);
            break;
        case MENU_WINDOW_CAR_DEALERSHIP: {
            const float w = window.width, h = window.height;
            b.Panel(PANEL_CAR_DEALERSHIP, "Dealership dummy control", 0, 0);
            b.Button("Previous Vehicle", 8, h - 45, 100);
            b.Button("Previous Vehicle", 8, h - 45, 100, 49);
            b.Button("Next Vehicle", w - 108, h - 45, 100, 48);
            b.Button("Buy Vehicle", w * 0.5f - 75, h - 45, 150, 50);
            gui->m_windows[slot].frameStyle = MENU_WINDOW_CAR_DEALERSHIP_STYLE;
            break;
        }
        case MENU_WINDOW_YOU_LOSE:
        case MENU_WINDOW_YOU_WIN:
            b.Button("Back to Main Menu", 6, 330, 400, 32);
            b.Panel(kind == MENU_WINDOW_YOU_LOSE ? PANEL_GAME_LOST : PANEL_GAME_WON, "Dummy Game over control", 7, 25);
            break;
        case MENU_WINDOW_HELP:
            b.Panel(PANEL_HELP, "Dummy help", 0, 0, 400);
            b.Button("Give $50,000", 7, 344, 198, 27);
            break;
        case MENU_WINDOW_SERVER_FINDER_SMALL:
            ReadPlayerNameFile();
            b.Check("Search Only For LAN Games", 40, 55, 100, 1);
            b.Edit(PlayerNameFile, 70, 25, 140);
            b.Panel(PANEL_LAN_LIST, "Dummy server finder", 0, 0);
            b.Button("Join Selected Server", 8, 280, 204, 31, DISABLED);
            b.Button("Update Server List", 8, 310, 204, 30);
            b.Button("Add Server To List", 8, 340, 204);
            b.Button("Remove Selected Server", 8, 370, 204);
            StartLanSearch();
            break;
        case MENU_WINDOW_LOBBY:
            b.Button("Disconnect", 327, 416, 166, 65);
            b.Panel(PANEL_LOBBY, "Dummy Lobby", 0, 0, 120);
            b.Edit("Type chat here", 8, 416, 320);
            b.Button(">>", 279, 212, 45, 36);
            b.Button("<<", 126, 212, 45, 37);
            b.Button("Vote for City", 125, 291, 199, 62);
            b.Check(" I'M READY", 195, 275, 100);
            b.Panel(PANEL_GANG_COLOUR, "GangColorSelect", 0, 0, 120);
            ClearLobbyHover();
            break;
        case MENU_WINDOW_MP3_PLAYER:
            b.Panel(PANEL_MP3_PLAYER, "Dummy Player", 0, 0, 120);
            break;
        case MENU_WINDOW_GAME_MODE_VOTE:
            b.Check("Drug Lord", 10, 30, 100, DISABLED);
            b.Check("Cap the Flag", 10, 50, 100, DISABLED);
            b.Check("Hijack", 10, 70, 100, DISABLED);
            b.Check("Gone in 59 Seconds", 10, 90, 100, DISABLED);
            b.Check("Deathmatch", 10, 110, 100, DISABLED);
            b.Check("Territory Control", 10, 130, 100);
            b.Check("Point Control", 10, 150, 100);
            b.Panel(PANEL_GAME_MODE_VOTE, "Dummy GameVote", 6, 170, 120, 0, 38);
            break;
        case MENU_WINDOW_CITY_EDITOR_SMALL:
            b.Button("Auto-Generate City", 8, 100, 164, 44);
            b.Button("Clear City", 8, 129, 164, 43);
            b.Button("Load", 8, 69, 82, 47);
            b.Button("Save", 91, 69, 82, 46);
            b.Edit("City Name", 8, 40, 164);
            b.Button("Show Debug Window", 8, 158, 164, 40);
            b.Panel(PANEL_CITY_EDITOR, "Dummy City Editor", 0, 0);
            b.Slider(" Morning        Noon            Night", 15, 284, 154, 0.2f);
            b.Check("Render Props", 10, 245, 100, 1);
            b.Check("Render Grid", 96, 245, 100, 1);
            b.Button("Generate Extras", 8, 186, 164, 45);
            b.Check("Render Nodes", 10, 221, 100);
            b.Check("* Road Tool", 96, 221, 100);
            break;
        case MENU_WINDOW_BRUSH_SELECTION:
            b.Button("Back", 8, 56, 82, 41);
            b.Button("Next", 91, 56, 82, 42);
            b.Panel(PANEL_BRUSH_SELECTOR, "Dummy Brush Selector", 0, 0);
            b.Drop("  ", 8, 25, 164, 8, 0,
                   {"[ FILTER ] Buildings", "[ FILTER ] Ground", "[ FILTER ] Roads", "[ FILTER ] Intersections",
                    "[ FILTER ] Skyscrapers", "[ FILTER ] Specialty", "[ FILTER ] Prefab Groups", "[ FILTER ] Water"});
            break;
        case MENU_WINDOW_BRUSH_SIZE:
            b.Check(" 1 X 1", 14, 25, 100, 1);
            b.Check(" 2 X 2", 64, 25, 100);
            b.Check(" 4 X 4", 14, 55, 100);
            b.Check(" 8 X 8", 64, 55, 100);
            b.Panel(PANEL_BRUSH_SIZE, "Dummy Brush Size", 0, 0);
            break;
        case MENU_WINDOW_VIDEO_SETTINGS:
            AddVideoSettings(gui, b, slot);
            break;
        case MENU_WINDOW_AUDIO_SETTINGS:
            b.Slider("-     Music Volume    +", 17, 90, 220, Variable(GV_MUSICVOLUME));
            b.Slider("-      SFX Volume     +", 17, 130, 220, Variable(GV_SFXVOLUME));
            b.Panel(PANEL_AUDIO_SETTINGS, "Controls_Dummy", 0, 0);
            break;
        case MENU_WINDOW_COMMAND_POINTS:
            b.Edit("Command Point Name", 8, 20, 283);
            b.Button("Add Command Point to tile", 8, 50, 283, 60);
            b.Button("Remove Command Point from tile", 8, 80, 283, 61);
            break;
        case MENU_WINDOW_MAP_SELECTION:
            b.Button("Start Offline Practice", 8, 310, 385, 63);
            b.Panel(PANEL_MAP_SELECT, "Dummy Map Select", 0, 0, 120);
            b.Slider(" ", 18, 244, 362);
            b.Drop("# of Players", 32, 265, 125, 3, 0, {"8", "16", "32", "64"});
            b.Drop("# of CPU Infantry", 232, 265, 125, 3, 0, {"500", "2000", "4000", "6000"});
            break;
        case MENU_WINDOW_FILE:
            b.Edit(GuiCityName(), 8, 20, 186);
            b.Button("Load City", 8, 50, 186, 47);
            b.Button("Save City", 8, 80, 186, 46);
            b.Button("Clear City", 8, 110, 186, 43);
            b.Button("Generate City", 8, 140, 186, 15);
            break;
        case MENU_WINDOW_VIEW_ENVIRONMENT:
            b.Check("Render City", 18, 25, 150, 1);
            b.Check("Render Terrain", 18, 40, 150, 1);
            b.Check("Render Water", 18, 55, 150, 1);
            b.Check("Render Sky / Fog", 18, 70, 150, 1);
            b.Check("Render Grid", 18, 85, 150, 1);
            b.Check("Do Grid Z-Test", 18, 100, 150);
            b.Check("Use Textures", 18, 115, 150, 1);
            b.Slider("-        Time of Day        +", 10, 265, 130, 12.0f / 24.0f);
            b.Button("Freelook Mode", 8, 215, 130);
            b.Drop("Shader Quality", 12, 185, 125, 3, 0,
                   {"Low Quality", "Medium Quality", "High Quality", "Highest Quality"});
            b.Check("Do Post-Processing", 18, 130, 150);
            b.Button("Re-calculate Nodes", 8, 278, 130, 45);
            b.Check("Render Nodes", 18, 145, 150);
            b.Check("Render Lights", 18, 160, 150);
            TargetMissing("the city editor's view flags (its boxes show their defaults)");
            break;
        case MENU_WINDOW_TERRAIN:
            b.Slider("-     Terrain Brush Size    +", 10, 50, 130, 0);
            b.Slider("-   Terrain Brush Strength  +", 10, 90, 130, 0);
            b.Drop("Terrain Tool", 12, 110, 125, 3, 0,
                   {"Adjust Height", "Flatten Height", "Erase Tiles", "Place Trees", "Adjust Terrain Color", "Beach",
                    "Average Heights"});
            b.Slider("-          Map Size         +", 10, 160, 130, GuiMapSizeSlider());
            b.Slider("-         Water Level       +", 10, 190, 130, 0.5f);
            TargetMissing("the city editor's terrain brush and water level");
            break;
        case MENU_WINDOW_ROADS:
            b.Drop("Road Type ", 12, 38, 125, 3, 0, {"2-Lane", "3-Lane", "3-Lane El-Train", "3-Lane Red"});
            b.Button("Construct Road", 11, 72, 125, 64);
            b.Check("Place Streetlights", 18, 105, 150);
            b.Check("Reverse X/Y Order", 18, 125, 150);
            break;
        case MENU_WINDOW_BUILDINGS:
            b.Drop("Building/Tile Type ", 12, 38, 155, 3, 3,
                   {"Random 1*1 Building", "Single 4*4 City Block", "Group X*Y City Block", "Specific Tile"});
            b.Slider("-          Tile Browser         +", 10, 255, 160);
            b.Panel(PANEL_BRUSH_SELECTOR, "Dummy Brush Selector", 0, -18);
            break;
        case MENU_WINDOW_ONLINE_MULTIPLAYER:
            ReadPlayerNameFile();
            b.Edit("", 15, 40, 135);
            b.Edit("", 15, 81, 135, 1.0f);
            b.Button("Create New Account", 10, 140, 150, 67);
            b.Button("Log-In to Global Lobby", 10, 110, 150, 65);
            b.Panel(PANEL_MULTIPLAYER_MENU, "Multiplayer Menu Dummy", 10, 0, 150, 29);
            b.Button("Play on LAN Only", 10, 170, 150, 73);
            break;
        case MENU_WINDOW_LOBBY_BAR: {
            const int32_t d = lanOnlyMode ? DISABLED : 0;
            b.Button("Server Finder", 10, 25, 85, 70);
            b.Button("Who's Online", 100, 25, 85, 69, d);
            b.Button("My Account", 190, 25, 75, 82, d);
            b.Button("News", 270, 25, 75, 72, d);
            b.Button("Exit", 350, 25, 60, 68);
            b.Button("Map Browser", 40, 54, 85, 84, DISABLED);
            b.Button("Stats & Ranks", 130, 54, 85, 83, d);
            b.Button("Clans", 220, 54, 75, 71, DISABLED);
            b.Button("Options", 300, 54, 75, 3, d);
            b.Panel(PANEL_GLOBAL_LOBBY, "GlobalLobbyDummy", 0, 0);
            gui->m_menuActive = 1;
            break;
        }
        case MENU_WINDOW_WHOS_ONLINE:
            b.Button("Refresh", 10, 273, 120, 81);
            b.Panel(PANEL_WHOS_ONLINE, "Dummy who is online", 0, 0);
            TargetMissing("the master-server client's who's-online request");
            break;
        case MENU_WINDOW_SERVER_FINDER_LARGE:
            b.Check("Search Only For LAN Games", 200, 52, 100, lanOnlyMode ? 1 : 0);
            b.Panel(PANEL_SERVER_FINDER, "Dummy server finder", 8, 70);
            b.Button("Join Selected Server", 10, 25, 188, 31, DISABLED);
            b.Button("Update Server List", 193, 25, 188, 30);
            b.Button("View Server Info", 381, 25, 188);
            b.Check("Only Show Ranked Servers", 20, 52, 100);
            StartLanSearch();
            break;
        case MENU_WINDOW_GANGS:
            b.Panel(PANEL_GANGS, "Gangs Dummy", 0, 0);
            b.Button("Import gang symbol", 38, 220, 128, 79);
            b.Button("Create a Gang", 237, 147, 120);
            break;
        case MENU_WINDOW_NEWS:
            b.Panel(PANEL_NEWS, "News Dummy", 0, 0);
            break;
        case MENU_WINDOW_CONNECTION_STATUS:
            b.Panel(PANEL_CONNECTION_STATUS, "Dummy connection status", 0, 0);
            b.Button("Cancel", 25, 48, 135, 68);
            break;
        case MENU_WINDOW_LOGIN_FAILED:
            b.Panel(PANEL_LOGIN_FAILED, "Dummy login failed status", 0, 0);
            b.Button("Try Again", 25, 175, 135, 75);
            break;
        case MENU_WINDOW_OPEN_IMAGE:
        case MENU_WINDOW_OPEN_CITY:
        case MENU_WINDOW_OPEN_FILE:
        case MENU_WINDOW_SAVE_FILE:
            AddFileDialog(b, kind);
            break;
        case MENU_WINDOW_MY_ACCOUNT:
            b.Panel(PANEL_ACCOUNT, "Account Dummy", 0, 0);
            break;
        case MENU_WINDOW_STATS_AND_RANKS:
            b.Panel(PANEL_STATS_AND_RANKS, "Stats and Ranks Dummy", 0, 0);
            b.Button("<< Last 20", 7, 24, 100, 86);
            b.Button("Next 20 >>", 285, 24, 100, 87);
            TargetMissing("the master-server client's rankings request");
            break;
        case MENU_WINDOW_CITY_BROWSER:
            b.Panel(PANEL_CITY_BROWSER, "City Browser Dummy", 0, 0);
            b.Button("<< Last 3", 9, 26, 100);
            b.Button("Next 3 >>", 291, 26, 100);
            b.Button("Upload a City", 138, 26, 120, 85);
            b.Button("Download City", 262, 70, 110);
            b.Button("Download City", 262, 183, 110);
            b.Button("Download City", 262, 296, 110);
            break;
        case MENU_WINDOW_PHYSICS_EDITOR:
            b.Panel(PANEL_PHYSICS_EDITOR, "Physics Editor Dummy", 0, 0);
            b.Button("Create Random Box", 8, 45, 184, 88);
            b.Button("Create Random Sphere", 8, 70, 184, 89);
            b.Button("Create Random Vehicle", 8, 95, 184, 90);
            b.Button("Create Controllable Character", 8, 120, 184, 91);
            b.Button("Create Random Ragdoll", 8, 145, 184, 92);
            b.Button("Create Random Entity", 8, 170, 184, 93);
            b.Slider("Gravity", 18, 220, 165);
            b.Slider("Parm2", 18, 245, 165);
            b.Slider("Parm3", 18, 270, 165);
            b.Slider("Parm4", 18, 295, 165);
            b.Slider("Parm5", 18, 320, 165);
            b.Button("RESET SCENE", 8, 340, 184, 94);
            physicsEditorOpen = 1;
            break;
        case MENU_WINDOW_COMMERCIAL_THEATRE:
            b.Panel(PANEL_COMMERCIAL_THEATRE, "Commercial Theatre Dummy", 0, 0);
            if (g_videoTexture.Setup() == 0) gui->m_textures[GUI_TEXTURE_COMMERCIAL_PLACEHOLDER].Clear();
            break;
        case MENU_WINDOW_MOTD:
            b.Panel(PANEL_MOTD, "MOTD_Dummy", 0, 0);
            b.Button("View Game Controls", 8, 390, 700, 96);
            break;
        case MENU_WINDOW_GAME_CONTROLS:
            b.Panel(PANEL_GAME_CONTROLS, "Controls_Dummy", 0, 0);
            break;
        default:
            break;  // Credits, Load Game, the settings pages and Extras hold no controls
    }
}

}  // namespace

const char* MenuWindowTitle(int32_t kind) {
    if (kind < 0 || kind >= MENU_WINDOW_KIND_COUNT) return nullptr;
    if (kind == MENU_WINDOW_LOBBY_BAR) return lanOnlyMode ? kLanLobbyTitle : kGlobalLobbyTitle;
    return kWindows[kind].title;
}

int32_t OpenMenuWindow(CGUI* gui, int32_t kind, float, float) {
    if (kind < 0 || kind >= MENU_WINDOW_KIND_COUNT) {
        WriteLog("CGUI::[Unknown window kind %d]", kind);
        return -1;
    }
    int32_t width = kWindows[kind].width, height = kWindows[kind].height;
    if (kind == MENU_WINDOW_CAR_DEALERSHIP) {
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        width = int32_t(w * 0.666);
        height = int32_t(h * 0.666);
    }
    const int32_t slot = OpenWindowByTitle(gui, width, height, MenuWindowTitle(kind), kWindows[kind].frame);
    if (slot < 0) return -1;
    Builder builder(gui, slot);
    AddControls(gui, slot, kind, builder);
    GuiPlayCue("Menu_Window_Open");
    return slot;
}
