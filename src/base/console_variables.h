// The gv_* console variables: one float per row, read by row everywhere and found
// by name by the console. Row 31 repeats the name gv_civ_density, so by name only
// row 24 can be reached.
#pragma once

constexpr int CONSOLE_VARIABLE_COUNT = 116;
constexpr int CONSOLE_NAME_LENGTH = 64;
// Returned by GetConsoleVariable for a name that has no row.
constexpr float CONSOLE_VARIABLE_MISSING = -99999.0f;

struct ConsoleVariableRow {
    char name[CONSOLE_NAME_LENGTH];
    float value;
    float defaultValue;
};

enum ConsoleVariableIndex {
    GV_SHOWFPS = 0,
    GV_FREELOOK = 1,
    GV_WINDOWED = 2,
    GV_VSYNC = 3,
    GV_SPECULAR = 4,
    GV_SHADOWS = 5,
    GV_RESOLUTION = 6,
    GV_CLIPPING = 7,
    GV_WEATHER = 8,
    GV_REVERSEMODE = 9,
    GV_SKIDMARKS = 10,
    GV_MUSICVOLUME = 11,
    GV_WORLDSPEED = 12,
    GV_NODE_DIAGNOSTICS = 13,
    GV_SHOW_INTRO = 14,
    GV_NUM_ACTORS = 15,
    GV_NUM_VEHICLES = 16,
    GV_ACTOR_SHADOWS = 17,
    GV_VEHICLE_SHADOWS = 18,
    GV_VIEWDISTANCE = 19,
    GV_USE_REF_TEXTURE = 20,
    GV_TEXTURE_LOD = 21,
    GV_RAGDOLLS = 22,
    GV_PAUSED = 23,
    GV_CIV_DENSITY = 24,
    GV_ACTORDISTANCE = 25,
    GV_OBJECTDISTANCE = 26,
    GV_VEHICLEDISTANCE = 27,
    GV_VEHICLE_TEXTURE_LOD = 28,
    GV_ACTOR_TEXTURE_LOD = 29,
    GV_VICTORY_SCORE = 30,
    GV_CIV_DENSITY_2 = 31,
    GV_TRAFFIC_DENSITY = 32,
    GV_MASTERVOLUME = 33,
    GV_EFFECTSVOLUME = 34,
    GV_SHOW_NETWORK_STATUS = 35,
    GV_USE_LOGFILE = 36,
    GV_DEBUG_SHADOW_MAPS = 37,
    GV_SHADOW_TYPE = 38,
    GV_RENDER_SCENE = 39,
    GV_LOG_NET_TRAFFIC = 40,
    GV_MSAA_AMOUNT = 41,
    GV_RENDER_DEBUGLINES = 42,
    GV_WATER_QUALITY = 43,
    GV_GLOW_EFFECT = 44,
    GV_REFLECTIVE_WATER_BUMP_AMT = 45,
    GV_WATER_REFLECTION_AMT = 46,
    GV_ACTOR_TURN_RATE = 47,
    GV_BLOOM_QUALITY = 48,
    GV_BLUR_WIDTH = 49,
    GV_HIGHLIGHT_THRESHOLD = 50,
    GV_SCENE_BLEND = 51,
    GV_GLOW_BLEND = 52,
    GV_PHYSICS_ITERATIONS = 53,
    GV_DO_PHYSICS = 54,
    GV_DO_GANGAI = 55,
    GV_DEBUG_OPENAL = 56,
    GV_NUM_OPENAL_SOURCES = 57,
    GV_DEBUG_PHYSICS = 58,
    GV_CITY_WIREFRAME = 59,
    GV_TERRAIN_QUALITY = 60,
    GV_DEBUG_MOTION_BLUR = 61,
    GV_MOTION_BLUR_AMT = 62,
    GV_SHADER_QUALITY = 63,
    GV_SHADOW_MAP_FILTERING = 64,
    GV_TEXTURE_FILTERING = 65,
    GV_LOAD_DEFAULT_OPTIONS = 66,
    GV_USE_MESHES = 67,
    GV_USE_LOW_DEFAULT_OPTIONS = 68,
    GV_FORCE_CITY_RENDER_TECHNIQUE = 69,
    GV_FORCE_MESH_RENDER_TECHNIQUE = 70,
    GV_FORCE_HLSL = 71,
    GV_NETGRAPH = 72,
    GV_SIMULATE_LOW_FPS = 73,
    GV_RENDER_HEAT_BLUR = 74,
    GV_INSTA_GIB = 75,
    GV_LIGHTMAP_DEPTH_BIAS = 76,
    GV_BASEMENT_RENDER_QUALITY = 77,
    GV_DYNAMIC_GRASS_DENSITY = 78,
    GV_GHOST_CLIENT_MODE = 79,
    GV_DYNAMIC_GRASS_DISTANCE = 80,
    GV_DISABLE_SOUNDS = 81,
    GV_FORCE_PHYSX_SOFTWARE = 82,
    GV_ANIMATION_COMPRESSION_RATIO = 83,
    GV_TEXTURE_QUALITY = 84,
    GV_DO_BLOOM_STAR = 85,
    GV_WEAPON_SHADER_QUALITY = 86,
    GV_ACTOR_SHADER_QUALITY = 87,
    GV_VEHICLE_SHADER_QUALITY = 88,
    GV_SHADOW_QUALITY = 89,
    GV_POST_PROCESSING = 90,
    GV_DOF_CUTOFF_VALUE = 91,
    GV_USE_VERBOSE_LOGGING = 92,
    GV_SHADOW_BIAS_SCALE = 93,
    GV_DRAW_MEMORY_GRAPH = 94,
    GV_DYNAMIC_DEBRIS_PER_TILE = 95,
    GV_TEX_LOD_CUTOFF = 96,
    GV_FRIENDLY_FIRE = 97,
    GV_SFXVOLUME = 98,
    GV_DIAG_TIMING = 99,
    GV_DIAG_CONTROLS = 100,
    GV_ENABLE_TREE_COLLISION = 101,
    GV_RESPAWN_DELAY = 102,
    GV_SCREENWIDTH = 103,
    GV_SCREENHEIGHT = 104,
    GV_RENDERING_SAFE_MODE = 105,
    GV_O_TEX_QUALITY = 106,
    GV_O_POST_PROCESS = 107,
    GV_O_WATER_QUALITY = 108,
    GV_O_TERRAIN_QUALITY = 109,
    GV_O_FSAA = 110,
    GV_O_SHADER_QUALITY = 111,
    GV_O_VIEW_DIST = 112,
    GV_O_GOD_RAY_AMT = 113,
    GV_O_HUMANS = 114,
    // 0 leaves the panels of the windows undrawn (their frames and plain controls stay): a debug switch.
    GV_GUI_PANELS = 115,
};

extern ConsoleVariableRow ConsoleVariables[CONSOLE_VARIABLE_COUNT];

// Row of the first variable whose name matches without regard to letter case; -1 when
// none does (names longer than 63 characters match nothing).
int FindConsoleVariable(const char* name);
// The value, or CONSOLE_VARIABLE_MISSING when no row has that name.
float GetConsoleVariable(const char* name);
// 1 when set, 0 when no row has that name.
int SetConsoleVariable(const char* name, float value);
// Puts every variable back to its default.
void ResetConsoleVariables();
