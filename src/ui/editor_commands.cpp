/*
 * Carries out the city editor's menu commands and keeps the city chosen for an offline start.
 * Entering the editor resets the city, the world and the camera, while leaving it only clears two
 * flags. The command points act on g_cityEditor.selectedTile, which the editor's input step sets
 * on a left click. A play city takes two steps: ChoosePlayCity stores its path in g_playCityPath,
 * and LoadChosenCity uses that path once and empties it.
 */
#include "ui/editor_commands.h"

#include <cstdio>

#include "base/console_variables.h"
#include "city/city.h"
#include "city/city_generator.h"
#include "city/editor_state.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "models/animated_actor.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/world_utility.h"

namespace {

constexpr float kEditorCameraHeight = -80.0f;
constexpr float kNamedPointTileLimit = 127.0f;  // a named point's tile is a signed byte

char g_playCityPath[MAP_PATH_LENGTH] = {};

bool SelectedTileNameable() {
    if (g_cityEditor.selectedTile[0] <= kNamedPointTileLimit && g_cityEditor.selectedTile[1] <= kNamedPointTileLimit)
        return true;
    GuiConsolePrint("Command points can only name tiles 0 to 127; tile (%d, %d) is not one",
                    int(g_cityEditor.selectedTile[0]), int(g_cityEditor.selectedTile[1]));
    return false;
}

}  // namespace

void EnterCityEditor(CGUI* gui) {
    GuiUncacheTextures();
    GuiConsolePrint("Entering City Editor...");
    CCity* city = &g_world.m_city;
    std::snprintf(city->name, sizeof(city->name), "%s", EDITOR_NEW_CITY_NAME);
    GuiSetScreenFade(1.0f);
    physicsEditorOpen = 0;
    ResetCityEditor();
    // Starts from the console variable's value, so ReadEnvironment rebuilds the shadow maps only
    // when the list's choice differs from it.
    g_cityEditor.shadowFilter = int32_t(ConsoleVariables[GV_SHADOW_MAP_FILTERING].value);
    GuiSetEditorMode(1);
    CloseAllWindows(gui);
    // The city the editor starts is empty, of the editor's size, in the middle of the terrain.
    ResetCity(city);
    // The reset before this line sees the old CitySize and the one after it the editor's;
    // PrepareGeneratedCity keeps the same order.
    CitySize = EDITOR_CITY_SIZE;
    ResetCity(city);
    ClearCityArrays(city);
    ResetVisibility(city);
    ResetWorld();
    ResetAnimatedActors();
    gui->m_menuActive = 0;
    float* camera = GuiCameraPosition();
    camera[0] = 0.0f;
    camera[2] = 0.0f;
    gui->m_cameraHeight = kEditorCameraHeight;
    camera[1] = kEditorCameraHeight;
}

void LeaveCityEditor() {
    GuiSetEditorMode(0);
    physicsEditorOpen = 0;
}

void NextBrushPage() {
    // Stops at the first undefined type, so a gap in the type numbers ends the paging.
    if (TileTypeDefined(brushPage + 1)) ++brushPage;
}

void AddCommandPoint(CGUI* gui) {
    const int32_t slot = TopWindow(gui);
    // The slot is tested before it indexes m_windows, and the tile last, because that test prints
    // a message.
    if (slot < 0 || gui->m_windows[slot].controlCount < 1 || !SelectedTileNameable()) return;
    const char* name = gui->m_windows[slot].controls[0].text;
    const int8_t x = int8_t(g_cityEditor.selectedTile[0]), y = int8_t(g_cityEditor.selectedTile[1]);
    SetNamedPoint(&g_world.m_city, name, x, y);
    GuiConsolePrint("Command point '%s' at tile (%d, %d)", name, x, y);
}

void RemoveCommandPoint() {
    if (!SelectedTileNameable()) return;
    ClearNamedPoint(&g_world.m_city, int8_t(g_cityEditor.selectedTile[0]), int8_t(g_cityEditor.selectedTile[1]));
}

void PrepareGeneratedCity() {
    // A grid of two blocks or more a side keeps its size and its contents.
    if (CitySize >= 2 * CITY_BLOCK_SIZE) return;
    ResetCity(&g_world.m_city);
    CitySize = EDITOR_CITY_SIZE;
    ResetCity(&g_world.m_city);
}

bool ChoosePlayCity(const char* name) {
    if (!CityMapPath(name, CITY_MAP_EXTENSION, g_playCityPath, sizeof(g_playCityPath))) {
        // A refused name also drops a city chosen earlier.
        g_playCityPath[0] = 0;
        return false;
    }
    if (PlayerChoice < 0) PlayerChoice = 0;
    return true;
}

void LoadChosenCity() {
    if (!g_playCityPath[0]) return;
    GuiConsolePrint("Laying the city '%s' over the map...", g_playCityPath);
    LoadMap(g_playCityPath, &g_world.m_city);
    // Emptied whatever LoadMap reports, so the next start does not lay the same city again.
    g_playCityPath[0] = 0;
}
