/*
 * Turns one update's keys, mouse and open editor window into changes of the city. EditorInput
 * first handles Escape and the console key, then finds the tile under the mouse and applies R and
 * Delete to it. ReadEditorPanels next copies the top window's controls into g_cityEditor, so the
 * tool applied after it works with values from the same update. The GUI's own input step comes
 * last, which means the world is tested against the windows as they stood before this update's
 * clicks changed them.
 */
#include "ui/editor_input.h"

#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "city/city.h"
#include "city/city_links.h"
#include "city/editor_state.h"
#include "city/editor_tools.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "platform/input/key_codes.h"
#include "render/shadow_maps.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/menu_commands.h"
#include "world/game_world.h"

namespace {

constexpr double kRotateWaitMs = 250.0;
constexpr double kDeleteWaitMs = 50.0;
constexpr float kBrushSizeScale = 32.0f;
constexpr float kBrushStrengthScale = 5.0f;
constexpr float kWaterLevelScale = 100.0f;
constexpr float kHoursPerDay = 24.0f;
constexpr float kMissedGround = -9998.0f;  // a pick's x below this hit no ground
constexpr const char* kShadowFilterList = "Shader Quality";

// The Terrain panel's list entries 0 .. 5.
constexpr int32_t kTerrainTools[] = {EDITOR_TOOL_TERRAIN_ADJUST, EDITOR_TOOL_TERRAIN_FLATTEN, EDITOR_TOOL_ERASER,
                                     EDITOR_TOOL_TREES,          EDITOR_TOOL_TERRAIN_COLOUR,  EDITOR_TOOL_BEACH};

const CGUIControl* Control(CGUI* gui, int32_t slot, const char* caption) { return FindControl(gui, slot, caption); }

// Controls are found by their caption, so the captions passed here must match the window's
// exactly, blanks included; a caption not found gives the fallback.
float SliderValue(CGUI* gui, int32_t slot, const char* caption, float fallback) {
    const CGUIControl* c = Control(gui, slot, caption);
    return c ? c->sliderValue : fallback;
}

uint8_t Checked(CGUI* gui, int32_t slot, const char* caption, uint8_t fallback) {
    const CGUIControl* c = Control(gui, slot, caption);
    return c ? uint8_t(c->state == 1) : fallback;
}

int32_t Selection(CGUI* gui, int32_t slot, const char* caption) {
    const CGUIControl* c = Control(gui, slot, caption);
    return c ? int32_t(c->selection) : 0;
}

void ReadTerrain(CGUI* gui, int32_t slot, CityEditor* editor) {
    const int32_t entry = Selection(gui, slot, "Terrain Tool");
    const int32_t count = int32_t(sizeof(kTerrainTools) / sizeof(kTerrainTools[0]));
    // An entry outside 0 to 5 selects no tool instead of reading past the table.
    editor->tool = entry >= 0 && entry < count ? kTerrainTools[entry] : EDITOR_TOOL_NONE;
    // The slider's middle means no offset: 0.5 gives 0, 0.75 gives 25 and 0.25 gives -25. The
    // fallback is 0.5 too, so a missing slider leaves the level at 0.
    WaterLevelOffset = (SliderValue(gui, slot, "-         Water Level       +", 0.5f) - 0.5f) * kWaterLevelScale;
    editor->brushSize = SliderValue(gui, slot, "-     Terrain Brush Size    +", 0.0f) * kBrushSizeScale;
    editor->brushStrength = SliderValue(gui, slot, "-   Terrain Brush Strength  +", 0.0f) * kBrushStrengthScale;
}

void ReadRoads(CGUI* gui, int32_t slot, CityEditor* editor) {
    editor->tool = EDITOR_TOOL_ROAD;
    editor->road.yFirst = Checked(gui, slot, "Reverse X/Y Order", 0);
    editor->road.streetlights = Checked(gui, slot, "Place Streetlights", 0);
}

void ReadBuildings(CGUI* gui, int32_t slot, CityEditor* editor) {
    editor->tool = EDITOR_TOOL_BUILDING;
    editor->buildingMode = Selection(gui, slot, "Building/Tile Type ");
    // The slider spans the types 0 to last. With 200 types last is 199, and a slider at 0.5 gives
    // 99.5, cut to type 99; with one type or none the result is 0.
    const int32_t last = TileTypeCount > 1 ? TileTypeCount - 1 : 0;
    editor->buildingType = int32_t(SliderValue(gui, slot, "-          Tile Browser         +", 0.0f) * float(last));
}

// The File panel's text box names the city that is saved and loaded.
void ReadFile(CGUI* gui, int32_t slot) {
    const CGUIWindow& window = gui->m_windows[slot];
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        // Only the first text box counts; the loop returns after copying it.
        if (window.controls[i].kind != CONTROL_TEXTEDIT) continue;
        CCity& city = g_world.m_city;
        std::strncpy(city.name, window.controls[i].text, sizeof(city.name) - 1);
        // strncpy writes no terminator when the text fills the buffer, so the last byte is set
        // here.
        city.name[sizeof(city.name) - 1] = 0;
        return;
    }
}

void ReadEnvironment(CGUI* gui, int32_t slot, CityEditor* editor) {
    // The current values are the fallbacks, so a missing check box does not look like a change and
    // cause a reset.
    const uint8_t nodes = Checked(gui, slot, "Render Nodes", editor->showNodes);
    const uint8_t lights = Checked(gui, slot, "Render Lights", editor->showLights);
    // A change of the node or light markers runs the periodic reset next update.
    if (nodes != editor->showNodes || lights != editor->showLights) editor->lastReset = 0.0;
    editor->showNodes = nodes;
    editor->showLights = lights;
    editor->showGrid = Checked(gui, slot, "Render Grid", editor->showGrid);
    editor->gridDepthTest = Checked(gui, slot, "Do Grid Z-Test", editor->gridDepthTest);
    editor->timeOfDay = SliderValue(gui, slot, "-        Time of Day        +", 0.5f) * kHoursPerDay;
    // A new choice of the closed list becomes the shadow filtering, and the shadow
    // maps are made again with it.
    const CGUIControl* filter = Control(gui, slot, kShadowFilterList);
    // While the list is open its selection is ignored. Comparing with the stored filter keeps the
    // shadow maps from being made again on every update.
    if (filter && filter->state == 0 && int32_t(filter->selection) != editor->shadowFilter) {
        editor->shadowFilter = int32_t(filter->selection);
        ConsoleVariables[GV_SHADOW_MAP_FILTERING].value = float(editor->shadowFilter);
        CreateShadowMaps(&g_engineCore);
    }
}

// The mouse may act on the world: nothing of the GUI under it or holding it, and
// the GUI's last click long enough ago.
bool MouseMayAct(const CGUI* gui, float x, float y, double now) {
    if (WindowUnderCursor(gui, x, y) || gui->m_draggingWindow || activeControl) return false;
    if (g_cityEditor.menuBarHovered) return false;
    // The later of the two times counts. A click that closes a window leaves nothing under the
    // cursor while the button may still be down, and this delay keeps that press from reaching the
    // ground.
    const double lastClick = lastControlClick > lastWindowAction ? lastControlClick : lastWindowAction;
    return now - lastClick >= EDITOR_CLICK_GUARD_MS;
}

}  // namespace

bool WindowUnderCursor(const CGUI* gui, float x, float y) {
    for (const CGUIWindow& window : gui->m_windows) {
        // All four edges belong to the window, and windows that are not in the open state are
        // passed over.
        if (window.openState == WINDOW_OPEN && x >= window.x && x <= window.x + window.width && y >= window.y &&
            y <= window.y + window.height)
            return true;
    }
    return false;
}

void ReadEditorPanels(CGUI* gui) {
    CityEditor* editor = &g_cityEditor;
    const int32_t slot = TopWindow(gui);
    // Cleared on every call, so File, Environment and windows with other titles leave no tool
    // active; only the Terrain, Road and Buildings readers set one.
    editor->tool = EDITOR_TOOL_NONE;
    // The physics editor runs while its window is open, and no tool with it.
    if (editor->physicsEditor) {
        // Closing the window ends the mode, but this call still returns without a tool; the other
        // panels are read again from the next update.
        if (FindOpenWindow(gui, "Physics Editor") < 0) editor->physicsEditor = 0;
        return;
    }
    if (slot < 0) return;
    const char* title = gui->m_windows[slot].title;
    if (std::strstr(title, "Terrain")) {
        ReadTerrain(gui, slot, editor);
    } else if (std::strstr(title, "Road")) {
        ReadRoads(gui, slot, editor);
    } else if (std::strstr(title, "Buildings")) {
        // The title is compared whole because a search for "File" would also match the "Save
        // File..." dialog, whose text box would then overwrite the city's name on each update.
        ReadBuildings(gui, slot, editor);
    } else if (std::strcmp(title, "File") == 0) {
        ReadFile(gui, slot);
    } else if (std::strstr(title, "Environment")) {
        ReadEnvironment(gui, slot, editor);
    }
}

void EditorInput(CGUI* gui) {
    CityEditor* editor = &g_cityEditor;
    CCity* city = &g_world.m_city;
    if (GuiKeyHeld(input::KEY_ESCAPE)) {
        // Returns at once, so neither a tool nor the GUI's input step runs after the editor has
        // been left.
        ExecuteMenuCommand(gui, MENU_COMMAND_LEAVE_EDITOR);
        return;
    }
    const double now = GuiNow();
    // The key reads as held over many updates; the time of the last toggle keeps one press from
    // opening the console repeatedly.
    if (GuiKeyHeld(input::KEY_GRAVE) && now - editor->lastConsoleToggle >= EDITOR_CONSOLE_GUARD_MS) {
        GuiOpenConsole();
        editor->lastConsoleToggle = now;
    }
    // The ground under the mouse, as the GUI's last pick found it.
    if (gui->m_cursorWorldPoint[0] >= kMissedGround) {
        editor->cursorTile[0] = WorldToTileUnits(gui->m_cursorWorldPoint[0]);
        editor->cursorTile[1] = WorldToTileUnits(gui->m_cursorWorldPoint[2]);
    }
    // With a text field focused, R and Delete belong to the typing and must not change the city.
    if (!GUITextFieldFocused()) {
        if (GuiKeyHeld(input::KEY_R)) {
            RotateCursorCell(city, *editor);
            GuiWait(kRotateWaitMs);
        }
        if (GuiKeyHeld(input::KEY_DELETE)) {
            ClearCursorCell(city, *editor);
            GuiWait(kDeleteWaitMs);
        }
    }
    ReadEditorPanels(gui);

    int32_t x = 0, y = 0;
    GuiCursor(&x, &y);
    const EditorPointer pointer{editor->cursorTile[0], editor->cursorTile[1], GuiButtonDown(0), GuiButtonDown(1), now};
    editor->cursorOverWindow = WindowUnderCursor(gui, float(x), float(y)) ? 1 : 0;
    // The menu bar's hover flag tested in here is set while the bar is drawn, so it dates from the
    // last drawing.
    if (MouseMayAct(gui, float(x), float(y), now)) {
        if (pointer.left) {
            // The selection is a whole tile inside the grid, while cursorTile keeps its fraction
            // and may lie outside. The command points are named at this tile.
            editor->selectedTile[0] = float(ClampToGrid(int32_t(pointer.tileX)));
            editor->selectedTile[1] = float(ClampToGrid(int32_t(pointer.tileY)));
        }
        // Runs without a button down as well; the tool reads the buttons from the pointer.
        ApplyEditorTool(city, editor, CityServices.heights, pointer);
    }
    UpdateGUIInput(gui);
}
