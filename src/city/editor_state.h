// The city editor's state: the chosen tool and its brushes, the road tool's plan,
// the cursor cell, the display switches and the editor's timers. One static
// object, g_cityEditor; the editor's panels write it and its tools read it.
#pragma once

#include <cstdint>

enum EditorTool : int32_t {
    EDITOR_TOOL_NONE = -1,
    EDITOR_TOOL_TERRAIN_ADJUST = 1,
    EDITOR_TOOL_TERRAIN_FLATTEN = 2,
    EDITOR_TOOL_ROAD = 3,
    EDITOR_TOOL_BUILDING = 4,
    EDITOR_TOOL_ERASER = 5,
    EDITOR_TOOL_TREES = 6,
    EDITOR_TOOL_TERRAIN_COLOUR = 7,
    EDITOR_TOOL_BEACH = 8,
};

enum BuildingBrushMode : int32_t {
    BUILDING_BRUSH_RANDOM = 0,
    BUILDING_BRUSH_BLOCK = 1,
    BUILDING_BRUSH_NONE = 2,
    BUILDING_BRUSH_CHOSEN = 3,
};

enum RoadToolState : int32_t {
    ROAD_CHOOSE_START = 0,
    ROAD_CHOOSE_END = 1,
    ROAD_READY = 2,
};

constexpr int32_t EDITOR_CITY_SIZE = 64;     // tiles on a side of a city the editor starts
constexpr float EDITOR_UPDATE_RATE = 70.0f;  // editor updates a second
constexpr double EDITOR_RESET_PERIOD_MS = 30000.0;
constexpr double ROAD_CLICK_GUARD_MS = 500.0;    // between the road tool's two clicks
constexpr double EDITOR_CLICK_GUARD_MS = 800.0;  // after a GUI click before a tool acts
constexpr double EDITOR_CONSOLE_GUARD_MS = 125.0;
constexpr int EDITOR_FILE_NAME_LENGTH = 128;

#define EDITOR_NEW_CITY_NAME "City Name"

struct RoadTool {
    int32_t state = ROAD_CHOOSE_START;
    float start[2] = {};
    float end[2] = {};
    double lastClick = 0.0;
    uint8_t yFirst = 0;  // 0: the x leg is laid first
    int32_t cell[2] = {};
    int32_t lightCounter = 0;
    uint8_t streetlights = 0;  // the Roads panel's "Place Streetlights" box (nothing reads it)
};

struct CityEditor {
    int32_t tool = EDITOR_TOOL_NONE;
    uint8_t physicsEditor = 0;   // 1 while the physics editor runs inside the editor
    float cursorTile[2] = {};    // the ground under the mouse in tile units
    float selectedTile[2] = {};  // the cell of the last click on the ground
    float brushSize = 8.0f;      // the Terrain panel's size slider x 32
    float brushStrength = 2.5f;  // its strength slider x 5
    int32_t buildingMode = BUILDING_BRUSH_RANDOM;
    int32_t buildingType = 0;
    RoadTool road;
    float timeOfDay = 12.0f;  // hours
    // The shadow filtering last applied from the View / Environment panel's list.
    int32_t shadowFilter = 0;
    // The View / Environment panel's switches.
    uint8_t showGrid = 1;
    uint8_t gridDepthTest = 0;
    uint8_t showNodes = 0;
    uint8_t showLights = 0;
    double lastFrameTime = 0.0;
    double lastConsoleToggle = 0.0;
    double lastReset = 0.0;
    // The menu bar: the entry under the mouse (-1 none) and whether the bar is.
    int32_t hoveredEntry = -1;
    uint8_t menuBarHovered = 0;
    uint8_t cursorOverWindow = 0;  // a GUI window lies under the mouse
};

extern CityEditor g_cityEditor;

// Back to a new editor's values (the editor's entry runs it).
void ResetCityEditor();
// Tile units of a world coordinate: c * 0.125 + CitySize / 2 + 0.5.
float WorldToTileUnits(float world);
