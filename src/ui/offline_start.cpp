// The way into and out of a game: offline practice on the chosen map, the start
// of the selected map from "Map Selection", and the return to the main menu.
#include <cstdio>
#include <cstdlib>

#include "base/map_script.h"
#include "city/city.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "models/animated_actor.h"
#include "net/client.h"
#include "ui/editor_commands.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/environment_placement.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/world_objects.h"

namespace {

constexpr const char* kMapNames[] = {"Wasteland", "Desert", "Arctic", "Grassland"};
constexpr int kMapNameCount = 4;
constexpr float kMenuCameraZ = 66.0f;

// The places the road map flattens: the team bases and the environment buildings as placed.
RoadmapSites PlacedSites() {
    RoadmapSites sites{};
    for (int b = 0; b < 2; ++b)
        sites.bases[b] = Vec3{TeamBasePositions[b][0], TeamBasePositions[b][1], TeamBasePositions[b][2]};
    static_assert(ROADMAP_BUILDING_SITES == ENVIRONMENT_BUILDING_COUNT, "one site per building");
    for (int i = 0; i < ENVIRONMENT_BUILDING_COUNT; ++i) {
        const EnvironmentBuilding& building = EnvironmentBuildings[i];
        sites.buildings[i].position = Vec3{building.position[0], building.position[1], building.position[2]};
        sites.buildings[i].kind = building.kind;
    }
    return sites;
}

// The map's script, its heights, and its roads with the buildings placed around them.
void LoadOfflineMap() {
    ResetCity(&g_world.m_city);
    char path[64];
    std::snprintf(path, sizeof(path), "data\\heightmaps\\%d.map", PlayerChoice + 2);
    MapScript(path);
    std::snprintf(path, sizeof(path), "data\\heightmaps\\%d.raw", MapSettings.index);
    LoadRawHeightmap(path);
    // The buildings stand in full before the road map flattens the ground around
    // them; their heights are taken again from the finished ground afterwards.
    PlaceEnvironmentBuildings(ENVIRONMENT_PLACE_FULL);
    std::snprintf(path, sizeof(path), "data\\heightmaps\\%d_Road.raw", MapSettings.index);
    LoadRAWRoadmap(path, PlacedSites());
    PlaceEnvironmentBuildings(ENVIRONMENT_PLACE_HEIGHTS);
    // A city made in the editor, when "play_city" chose one.
    LoadChosenCity();
    // On the finished ground, before the physics world takes its static collision.
    PlaceTerrainVegetation();
}

int32_t ItemNumber(const CGUIControl* control) {
    if (!control) return 0;
    int32_t s = int32_t(control->selection);
    if (s < 0 || s >= GUI_LIST_ITEMS) return 0;
    return std::atoi(control->items[s]);
}

}  // namespace

void StartOfflinePractice(CGUI* gui) {
    // Leaving a lobby for offline practice leaves its server first.
    if (g_client.IsConnected()) ClientDisconnect();
    GuiConsolePrint("Starting offline practice...");
    GuiShowLoadingScreen("Starting offline practice...");
    GuiSetGameOver(0);
    ResetGangStocks();
    PLAYER_GANG = 0;
    GuiSetScreenFade(1.0f);
    LoadOfflineMap();
    GuiUncacheTextures();
    ResetAnimatedActors();
    SpawnAll();
    gui->m_menuActive = 0;
    CloseAllWindows(gui);
    ResetGUIState(gui);
    GuiConsolePrint("Finished starting offline practice...");
    GuiSetSpectatorMode(1);
    gui->m_spectatorOverlay = 1;
    robotChoiceActive = 1;
    PlayerRobotIndex = -1;
    const float* start = TeamBasePositions[std::rand() % 2];
    float* camera = GuiCameraPosition();
    camera[0] = -start[0];
    camera[1] = -start[1] - 7.5f;
    camera[2] = -start[2];
    float* angles = GuiCameraAngles();
    angles[0] = angles[1] = angles[2] = 0.0f;
}

bool StartSelectedMap(CGUI* gui) {
    if (selectedMapTile != 0) return false;
    const int32_t slot = FindOpenWindow(gui, "Map Selection");
    if (slot >= 0) {
        RobotCount = ItemNumber(FindControl(gui, slot, "# of Players"));
        InfantryCount = ItemNumber(FindControl(gui, slot, "# of CPU Infantry"));
    }
    PlayerChoice = selectedMapTile;
    GuiConsolePrint(" ");
    GuiConsolePrint("----- Starting map #%d '%s', with %d players, and %d infantry. -----", PlayerChoice,
                    kMapNames[PlayerChoice % kMapNameCount], RobotCount, InfantryCount);
    GuiConsolePrint(" ");
    if (slot >= 0) CloseWindow(gui, slot);
    return true;
}

void EnterMainMenu(CGUI* gui) {
    GuiConsolePrint("Entering Main Menu...");
    ClientDisconnect();
    GuiSetScreenFade(1.0f);
    physicsEditorOpen = 0;
    inGlobalLobby = 0;
    lanOnlyMode = 0;
    loginState = LOGIN_PENDING;
    mapPointHovered = mapPointPicked = MAP_POINT_NONE;
    GuiUncacheTextures();
    GuiSeedRandomFromClock();
    ResetCity(&g_world.m_city);
    ResetAnimatedActors();
    ResetWorld();
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) CloseWindow(gui, slot);
    for (int32_t& entry : gui->m_zOrder) entry = -1;
    OpenMenuWindow(gui, MENU_WINDOW_MAIN_MENU, -1, -1);
    gui->m_menuActive = 1;
    float* camera = GuiCameraPosition();
    camera[0] = 0.0f;
    camera[2] = kMenuCameraZ;
    zoomBlend = 1.0f;
    selectedMapTile = -1;
    GuiSetSpectatorMode(0);
    GuiSetGameOver(0);
    ResetGangStocks();
    robotChoiceActive = 0;
    GuiConsolePrint("Finished entering Main Menu...");
}
