// The GUI over its life: fonts and textures made when the game is entered and
// again after every device reset, released before a reset and at shutdown; the
// per-game state emptied; the per-frame update.
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device_steps.h"
#include "net/client.h"
#include "render/preview_model.h"
#include "render/texture_font.h"
#include "render/weapon_view.h"
#include "ui/command_hud.h"
#include "ui/command_textures.h"
#include "ui/game_panels.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "ui/side_panels.h"
#include "ui/unit_labels.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/street_dialogue.h"

namespace {

// CreateGUI builds the fonts and textures and registers the steps through which the graphics
// device later releases and remakes them, so a device reset comes back into DeleteGUI and
// CreateGUI by way of g_guiObject. CreateGUI starts with DeleteGUI, which makes a repeated call
// replace the resources instead of piling them up. Per-game contents are emptied separately by
// ResetGUIState, and the view's starting values by ResetGUIView. UpdateGUI runs the per-frame
// logic and moves a dragged window by the cursor travel that UpdateGUIInput recorded.
constexpr int32_t kNormalTimeSpeed = 17;
constexpr float kDefaultCameraHeight = -80.0f;

struct FontRow {
    // Names the slot in m_fonts that the row fills, so the rows may stand in another order than
    // the enumeration.
    GuiFont member;
    const char* face;
    uint32_t style;
    int32_t points;
};

// In creation order.
constexpr FontRow kFonts[GUI_FONT_COUNT] = {
    {GUI_FONT_VERDANA_7_BOLD, "Verdana", FONT_BOLD, 7},
    {GUI_FONT_ARIAL_7, "Arial", 0, 7},
    {GUI_FONT_IMPACT_24, "Impact", 0, 24},
    {GUI_FONT_CENTURY_GOTHIC_16_BOLD, "Century Gothic", FONT_BOLD, 16},
    {GUI_FONT_PALATINO_12_ITALIC, "Palatino Linotype", FONT_ITALIC, 12},
    {GUI_FONT_ARIAL_9_BOLD, "Arial", FONT_BOLD, 9},
    {GUI_FONT_VERDANA_11_BOLD, "Verdana", FONT_BOLD, 11},
};

// Below "data\textures\", in the members' loading order.
constexpr const char* kTexturePaths[GUI_TEXTURE_LOADED_COUNT] = {
    "environment\\sun_highres.tga", "gui\\windowreskin1.tga",
    "gui\\minimapfov.tga",          "gui\\crosshair.bmp",
    "gui\\viewfinderoverlay.tga",   "gui\\viewfinderhud.tga",
    "gui\\robotselectionimage.tga", "gui\\damageoverlay1.tga",
    "gui\\damageoverlay2.tga",      "gui\\damageoverlay3.tga",
    "gui\\damageoverlay4.tga",      "gui\\booticon.tga",
    "lod1\\reference.bmp",          "lod1\\reference.bmp",
    "gui\\spectatorlogo.tga",       "gui\\Lobby_Center.tga",
    "lod1\\SpectatorFlare.tga",     "gui\\Folder_Back_Button.tga",
    "gui\\OpenFile_ScrollBar.tga",  "gui\\FileIcon.tga",
    "gui\\FolderIcon.tga",          "gui\\WhoIsOnlineScrollBar.tga",
    "gui\\Loading_News.tga",        "gui\\GlobalLobbyChatBackground.tga",
    "gui\\X360_Controller.tga",     "gui\\Menu_Background.tga",
    "gui\\BlackMarble.tga",         "gui\\CommercialPlaceholder.tga",
    "gui\\MiniMap_GUI.tga",         "gui\\Left_GUI_Side.tga",
    "gui\\Robot_HUD.tga",           "gui\\Weapon_HUD.tga",
    "gui\\MOTD_Controls.tga",       "gui\\TargetIcon.tga",
    "gui\\Forcefield_HUD.tga",      "gui\\CommandPointFlags.tga",
};

void LoadGuiTexture(CGUI* gui, int member) {
    char path[128];
    // The member number indexes both the path table and m_textures, so the two must keep the same
    // order: member 1 loads data\textures\gui\windowreskin1.tga.
    std::snprintf(path, sizeof(path), "data\\textures\\%s", kTexturePaths[member]);
    CPackage::LoadTexture(path, GuiPackage(), &gui->m_textures[member], 1, TEXTURE_COLOUR_KEY_MAGENTA);
}

void DeleteHeldGUI() {
    // Device steps take no argument, so they reach the GUI through the global pointer; with no GUI
    // object the step does nothing.
    if (g_guiObject) DeleteGUI(g_guiObject);
}

int RecreateHeldGUI() {
    if (g_guiObject) CreateGUI(g_guiObject);
    // Returns 1 with or without a GUI object, so having nothing to remake gives the same result as
    // remaking it.
    return 1;
}

// At shutdown the map previews go with the window system's own textures: the
// map selection may have loaded them at any time of the run.
void ReleaseGUIResources() {
    DeleteHeldGUI();
    ReleaseMapPreviews();
    ReleasePreviewModel();
}

void RepositionHeldWindows() {
    if (g_guiObject) RepositionWindows(g_guiObject);
}

// The GUI's rows of the device's release, re-make and display-change orders.
void RegisterDeviceSteps() {
    // Each step is written to a fixed row of its table, so registering again on a later CreateGUI
    // overwrites the same entries and adds no duplicates. The map previews and the preview model
    // have rows of their own for a reset, while at shutdown ReleaseGUIResources covers them
    // together with the GUI.
    g_resetReleaseSteps[RESET_GUI] = DeleteHeldGUI;
    g_resetReleaseSteps[RESET_MAP_PREVIEWS] = ReleaseMapPreviews;
    g_resetReleaseSteps[RESET_PREVIEW_MODEL] = ReleasePreviewModel;
    g_resetReleaseSteps[RESET_WEAPON_RESOURCES] = ReleaseWeaponResources;
    g_shutdownReleaseSteps[SHUTDOWN_WEAPON_RESOURCES] = ReleaseWeaponResources;
    g_restoreSteps[RESTORE_GUI] = RecreateHeldGUI;
    g_shutdownReleaseSteps[SHUTDOWN_GUI_RESOURCES] = ReleaseGUIResources;
    g_displayChangeSteps[DISPLAY_REPOSITION_WINDOWS] = RepositionHeldWindows;
}

void DestroyFont(CTextureFont*& font) {
    if (!font) return;
    DestroyTextureFont(font);
    // The pointer is taken by reference and nulled, so a second DeleteGUI, such as the one at the
    // start of CreateGUI, doesn't destroy the font twice.
    font = nullptr;
}

}  // namespace

void CreateGUI(CGUI* gui) {
    // Reads the font pointers and texture slots, so even before the first call the fonts must be
    // null or valid.
    DeleteGUI(gui);
    InstallGUIInputRoutes(gui);
    RegisterDeviceSteps();
    LoadGuiTexture(gui, GUI_TEXTURE_SUN);
    for (const FontRow& row : kFonts) {
        DestroyFont(gui->m_fonts[row.member]);
        // Without a device the slot stays null, so code that draws text has to expect a missing
        // font.
        gui->m_fonts[row.member] = GuiDevice() ? GuiCreateFont(row.face, row.points, row.style) : nullptr;
    }
    // Starts one past the sun texture, which was loaded before the fonts.
    for (int member = GUI_TEXTURE_SUN + 1; member < GUI_TEXTURE_LOADED_COUNT; ++member) LoadGuiTexture(gui, member);
    LoadUnitLabelTextures();
    CreateFogOverlays();
    ForgetPanelTextures();
    gui->m_timeSpeed = kNormalTimeSpeed;
}

void DeleteGUI(CGUI* gui) {
    WriteLog("CGUI::[Deleting GUI...]");
    // Windows, messages and the camera height aren't touched in this function; ResetGUIState is
    // what empties the first two.
    for (CTextureSlot& texture : gui->m_textures) texture.Clear();
    for (CTextureFont*& font : gui->m_fonts) DestroyFont(font);
    ReleaseUnitLabelTextures();
    ReleaseCommandTextures();
    ReleaseFogOverlays();
}

void ResetGUIState(CGUI* gui) {
    gui->m_chatOpen = 0;
    gui->m_scoreboard = 0;
    g_radialMenu.m_iCount = 0;
    g_radialMenu.m_bOpen = 0;
    ResetNotifications(&gui->m_notifications);
    gui->m_overlayLineCount = 0;
    // An unused log line holds a single space, not an empty string.
    for (char* line : gui->m_logLines) std::snprintf(line, GUI_LOG_LINE_LENGTH, " ");
    gui->m_logNext = 0;
    gui->m_notifications.gameMessageCount = 0;
    for (GameMessage& message : gui->m_notifications.gameMessages) {
        message.used = 0;
        message.time = 0;
        std::snprintf(message.text, sizeof(message.text), "None");
        message.style = 0;
        message.read = 0;
        message.minute = 0;
        message.hour = 0;
    }
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        CloseWindow(gui, slot);
        // The title is replaced where the slot did end up closed; a window that CloseWindow left
        // in another state keeps its own.
        if (gui->m_windows[slot].openState == WINDOW_CLOSED)
            std::snprintf(gui->m_windows[slot].title, GUI_TEXT_LENGTH, "%s", GUI_EMPTY_TITLE);
        gui->m_zOrder[slot] = -1;
    }
    // -1 marks a free place, which the input code skips with its slot < 0 tests. This pass and the
    // zeroed m_openCount come after the loop, so the order ends up empty whatever CloseWindow did
    // to it.
    for (int32_t& entry : gui->m_zOrder) entry = -1;
    gui->m_menuActive = 0;
    gui->m_openCount = 0;
}

void ResetGUIView(CGUI* gui) {
    // Negated like the camera's own y, so -80 is 80 units up. The camera itself moves when
    // MoveStrategyCamera next copies the value, which also gives the steepest pitch of -54
    // degrees.
    gui->m_cameraHeight = kDefaultCameraHeight;
    gui->m_timeSpeed = kNormalTimeSpeed;
}

void UpdateGUI(CGUI* gui) {
    UpdateNotifications(&gui->m_notifications, GuiFrameFactor());
    UpdateHudLogic(gui);
    UpdateGangCommandHud(gui);
    GenerateOverlays(gui, 0);
    // The roll is put back to 0 each frame, so a tilt left in the camera's angles doesn't stay in
    // the view.
    GuiCameraAngles()[2] = 0.0f;
    const int32_t top = TopWindow(gui);
    // The drag flag carries no slot of its own: the window being dragged is whichever is on top,
    // and with none open there is nothing to move.
    if (gui->m_draggingWindow && top >= 0) {
        CGUIWindow& window = gui->m_windows[top];
        int32_t w = 0, h = 0;
        GuiScreenSize(&w, &h);
        window.x += gui->m_cursorDelta[0];
        window.y += gui->m_cursorDelta[1];
        if (window.x < 0) window.x = 0;
        // The right edge is tested after the left, so it wins for a window wider than the screen:
        // 1100 on 1024 ends at x = -76, with its right end and close box still visible. The bottom
        // edge wins over the top in the same way.
        if (window.x > w - window.width) window.x = w - window.width;
        if (window.y < 0) window.y = 0;
        if (window.y > h - window.height) window.y = h - window.height;
    }
    // Offline, the local gang's economy advances once per turn of the animation clock.
    if (GuiAnimTime() == 0.0f && !GuiEditorMode() && !g_client.IsConnected() && PLAYER_GANG >= 0 &&
        PLAYER_GANG < WORLD_GANG_COUNT)
        GangIncomeTick(&g_world.m_gangs[PLAYER_GANG]);
}
