/*
 * Draws the city and game window panels: DrawGamePanel picks a drawing function by panel kind,
 * which paints at the panel's corner. Pictures come through Picture, which loads a texture into
 * its slot on first use and remembers the attempt until ForgetPanelTextures clears it. What is
 * hovered, picked or selected is read from shared globals, and the game-over text and the vehicle
 * name source are handed in through setters. Two tables in the same icon order give the window
 * list's names and the windows they open.
 */
#include "ui/game_panels.h"

#include <cstdio>
#include <cstring>

#include "base/package.h"
#include "base/package_loaders.h"
#include "render/preview_model.h"
#include "render/texture_font.h"
#include "render/texture_slot.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"

int32_t windowListHover = WINDOW_LIST_NONE;
const float MapPickerPoints[MAP_PICKER_POINTS][2] = {{194, 50},  {86, 88},   {16, 182},  {28, 301}, {120, 384},
                                                     {265, 385}, {358, 314}, {361, 200}, {308, 95}, {193, 222}};
uint8_t mapPickerFlash = 0;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kFog = 0x64FFFFFFu;
constexpr uint32_t kWindowListColour = 0xC8FFFFFFu;
constexpr uint32_t kWindowListShade = 0x78000000u;
constexpr uint32_t kHoveredPoint = 0xFFD2D2D2u;
constexpr float kCityMapScale = 0.125f;
// Positions of the two tick boxes among the city map window's controls; reordering those controls
// means changing these too.
constexpr int32_t kTerritoryBox = 1;
constexpr int32_t kGangstersBox = 4;
constexpr float kDealershipShare = 0.666f;

char g_gameOverText[GAME_OVER_TEXT_LENGTH] = {};
VehicleTypeNameSource g_vehicleTypeName = nullptr;

struct PanelPicture {
    int32_t member;
    const char* path;
};
// Picture searches this table by member, so a panel texture without a row here is not loaded, yet
// its attempt still counts as made.
constexpr PanelPicture kPictures[] = {
    {GUI_TEXTURE_CITY_MAP, "data\\textures\\gui\\CityMap.tga"},
    {GUI_TEXTURE_WINDOW_LIST, "data\\textures\\gui\\WindowList.tga"},
    {GUI_TEXTURE_MAP_POINT, "data\\textures\\gui\\GangType1.tga"},
    {GUI_TEXTURE_MAP_PICKER_1, "data\\textures\\gui\\GangType2.tga"},
    {GUI_TEXTURE_MAP_PICKER_2, "data\\textures\\gui\\GangType3.tga"},
    {GUI_TEXTURE_GAME_LOST, "data\\textures\\gui\\GameLost.tga"},
    {GUI_TEXTURE_GAME_WON, "data\\textures\\gui\\GameWon.tga"},
};
uint8_t g_pictureTried[GUI_TEXTURE_COUNT] = {};

// A panel picture, loaded on its first use; a missing file is reported once.
gfx::Texture* Picture(CGUI* gui, int32_t member) {
    CTextureSlot& slot = gui->m_textures[member];
    if (!slot.Get() && !g_pictureTried[member]) {
        // Set before the load, so a load that leaves the slot empty is not repeated at every draw;
        // ForgetPanelTextures allows another try.
        g_pictureTried[member] = 1;
        for (const PanelPicture& picture : kPictures)
            if (picture.member == member)
                CPackage::LoadTexture(picture.path, GuiPackage(), &slot, 1, TEXTURE_COLOUR_KEY_MAGENTA);
    }
    return slot.GetFlat();
}

void Shadowed(CTextureFont* font, float x, float y, const char* text) {
    GuiDrawText(font, x + 1, y + 1, kBlack, text);
    GuiDrawText(font, x, y, kWhite, text);
}

// A control number past the window's count reads as state 0, which CityMap treats as an unticked
// box; the window number itself is not checked and has to be valid.
int32_t ControlState(const CGUI* gui, int32_t window, int32_t control) {
    const CGUIWindow& w = gui->m_windows[window];
    return control < w.controlCount ? w.controls[control].state : 0;
}

void CityMap(CGUI* gui, int32_t window, float x, float y) {
    GuiDrawSprite(Picture(gui, GUI_TEXTURE_CITY_MAP), nullptr, kCityMapScale, kCityMapScale, x + 2, y + 2, kWhite);
    // The first overlay is drawn whatever the boxes say; the other two go over it when their box
    // has state 1. All share the map's 2 pixel offset, so the layers start at the same corner.
    GuiDrawSprite(fogOverlays[0], nullptr, 1, 1, x + 2, y + 2, kFog);
    if (ControlState(gui, window, kTerritoryBox) == 1) GuiDrawSprite(fogOverlays[1], nullptr, 1, 1, x + 2, y + 2, kFog);
    if (ControlState(gui, window, kGangstersBox) == 1) GuiDrawSprite(fogOverlays[2], nullptr, 1, 1, x + 2, y + 2, kFog);
}

void BusinessOverview(CGUI* gui, float x, float y) {
    Shadowed(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 10, y + 25, "Vinnie's Laundromat");
    const char* const lines[] = {"Property Value: $90,000 [+$1,000]",
                                 "Net Legal Profits: $3,000 [-$200]",
                                 "Net Illegal Profits: $15,000 [+$1,200]",
                                 "Owned By: Privatly Owned",
                                 "Illegal Business: Brothel",
                                 "More Text",
                                 "More Text",
                                 "More Text",
                                 "More Text",
                                 "More Text"};
    float line = y + 45;
    for (const char* text : lines) {
        GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 10, line, kWhite, text);
        line += 12;
    }
}

void WindowList(CGUI* gui, float x, float y) {
    GuiDrawSprite(Picture(gui, GUI_TEXTURE_WINDOW_LIST), nullptr, 1, 1, x, y, kWindowListColour);
    const int32_t v = windowListHover;
    if (v == WINDOW_LIST_NONE) return;
    // Icons run left to right in two columns, the inverse of the input's column + 2 x row: icon 7
    // is column 1, row 3, so its shade starts at x + 30, y + 72.
    GuiDrawRect(x + float(WINDOW_LIST_ICON_WIDTH * (v % 2)), y + float(WINDOW_LIST_ICON_HEIGHT * (v / 2)),
                WINDOW_LIST_ICON_WIDTH, WINDOW_LIST_ICON_HEIGHT, kWindowListShade);
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    GuiDrawText(font, float(cx + 17), float(cy + 11), kBlack, WindowListIconName(v));
    GuiDrawText(font, float(cx + 16), float(cy + 10), kWhite, WindowListIconName(v));
}

void MapPicker(CGUI* gui, float x, float y) {
    GuiDrawSprite(Picture(gui, mapPickerFlash ? GUI_TEXTURE_MAP_PICKER_1 : GUI_TEXTURE_MAP_PICKER_2), nullptr, 1, 1,
                  x - 9, y + 4, kWhite);
    gfx::Texture* icon = Picture(gui, GUI_TEXTURE_MAP_POINT);
    const gfx::Rect source{0, 0, 128, 128};
    for (int i = 0; i < MAP_PICKER_POINTS; ++i) {
        // The shift of -9, +4 matches the background's, so the points keep their places on the
        // picture: point 0 of a panel at (100, 100) lands at (285, 154).
        const float px = x + MapPickerPoints[i][0] - 9, py = y + MapPickerPoints[i][1] + 4;
        // Picked wins over hovered, so a point that is both keeps full white; points that are
        // neither get no icon.
        if (i == mapPointPicked)
            GuiDrawSprite(icon, &source, 1, 1, px, py, kWhite);
        else if (i == mapPointHovered)
            GuiDrawSprite(icon, &source, 1, 1, px, py, kHoveredPoint);
    }
}

void GameOver(CGUI* gui, int32_t kind, float x, float y) {
    GuiDrawSprite(Picture(gui, kind == PANEL_GAME_LOST ? GUI_TEXTURE_GAME_LOST : GUI_TEXTURE_GAME_WON), nullptr, 1, 1,
                  x, y, kWhite);
    GuiDrawText(g_pFont, x + 100, y + (kind == PANEL_GAME_LOST ? 270 : 290), kWhite, g_gameOverText);
}

void Dealership(float x, float y) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    // On an 800 x 600 screen the preview comes to 520 x 369 whole pixels (532.8 - 12 and 399.6 -
    // 30, cut); the label keeps the fractions.
    const float width = float(w) * kDealershipShare - 12, height = float(h) * kDealershipShare - 30;
    RenderPreviewModel(dealershipVehicle, int32_t(x + 6), int32_t(y + 24), int32_t(width), int32_t(height));
    // No installed source and a source that answers null both end without a label, while the
    // preview is still drawn.
    const char* name = g_vehicleTypeName ? g_vehicleTypeName(DealershipVehicleType(dealershipVehicle)) : nullptr;
    if (name) DrawCenteredNameLabel(g_pFont, name, x + 6, y + 24, width, height);
}

}  // namespace

void SetGameOverText(const char* text) {
    // Passing the text through "%s" keeps percent signs in it literal; a null clears the message,
    // and longer text is cut to 255 characters.
    std::snprintf(g_gameOverText, sizeof(g_gameOverText), "%s", text ? text : "");
}

const char* GameOverText() { return g_gameOverText; }

gfx::Texture* GangTypeIcon(CGUI* gui, int32_t type) {
    static const int32_t kIcons[3] = {GUI_TEXTURE_MAP_POINT, GUI_TEXTURE_MAP_PICKER_1, GUI_TEXTURE_MAP_PICKER_2};
    return type >= 0 && type < 3 ? Picture(gui, kIcons[type]) : nullptr;
}

void SetVehicleTypeNameSource(VehicleTypeNameSource source) { g_vehicleTypeName = source; }

int32_t DealershipVehicleType(int32_t selection) { return 2 * selection + 1; }

const char* WindowListIconName(int32_t icon) {
    static const char* const kNames[WINDOW_LIST_ICON_COUNT] = {
        "Diplomacy",   "Business Overview", "City Map",   "Weapons Market",    "Gang Manager", "Courthouse",
        "Drug Market", "Car Dealership",    "MP3 Player", "Recruit Gangsters", "Help",         "Time Adjustment"};
    return icon >= 0 && icon < WINDOW_LIST_ICON_COUNT ? kNames[icon] : "?";
}

int32_t WindowListIconWindow(int32_t icon) {
    // Same order as kNames, so an entry added or moved has to change in both; the window list's
    // input takes a negative kind as nothing to open.
    static const int32_t kWindows[WINDOW_LIST_ICON_COUNT] = {MENU_WINDOW_DIPLOMACY,    MENU_WINDOW_BUSINESS_OVERVIEW,
                                                             MENU_WINDOW_CITY_MAP,     MENU_WINDOW_WEAPONS_MARKET,
                                                             MENU_WINDOW_GANG_MANAGER, -1,
                                                             MENU_WINDOW_DRUG_MARKET,  MENU_WINDOW_CAR_DEALERSHIP,
                                                             MENU_WINDOW_MP3_PLAYER,   MENU_WINDOW_RECRUIT,
                                                             MENU_WINDOW_HELP,         MENU_WINDOW_TIME_ADJUSTMENT};
    return icon >= 0 && icon < WINDOW_LIST_ICON_COUNT ? kWindows[icon] : -1;
}

// Clears just the attempt marks: a slot that still holds its texture is not loaded again, because
// Picture looks at the slot first.
void ForgetPanelTextures() { std::memset(g_pictureTried, 0, sizeof(g_pictureTried)); }

bool DrawGamePanel(CGUI* gui, int32_t kind, int32_t window, float x, float y) {
    switch (kind) {
        case PANEL_CITY_MAP:
            CityMap(gui, window, x, y);
            return true;
        case PANEL_BUSINESS_OVERVIEW:
            BusinessOverview(gui, x, y);
            return true;
        case PANEL_WINDOW_LIST:
            WindowList(gui, x, y);
            return true;
        case PANEL_DIPLOMACY:
            // One string spaced with blanks, so another font or wording moves the five labels
            // along the scale.
            GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 18, y + 75, kWhite,
                        "Alliance             Peace             Neutral         Aggressive        Gang War");
            return true;
        case PANEL_MAP_PICKER:
            MapPicker(gui, x, y);
            return true;
        case PANEL_GAME_LOST:
        case PANEL_GAME_WON:
            GameOver(gui, kind, x, y);
            return true;
        case PANEL_CAR_DEALERSHIP:
            Dealership(x, y);
            return true;
        default:
            return false;
    }
}
