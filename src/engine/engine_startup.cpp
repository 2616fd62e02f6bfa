/*
 * Brings the engine up, enters the game and takes everything down again. EngineStartup starts the
 * log, reads the settings, creates the window and devices, loads the models and then calls
 * EnterGame, which resets the clocks, sets the resolution and builds the GUI behind loading
 * screens. EngineShutdown is registered to run at exit and is also called by the engine's
 * destructor, so it guards itself with a flag. The steps share the CGameEngine object and the
 * global device objects, and their order matters.
 */
#include "engine/engine_startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "city/tile_types.h"
#include "engine/audio.h"
#include "engine/console.h"
#include "engine/console_variables.h"
#include "engine/devil_interface.h"
#include "engine/direct3d.h"
#include "engine/direct_input.h"
#include "engine/game_engine.h"
#include "engine/geometry.h"
#include "engine/loading_screen.h"
#include "engine/log.h"
#include "engine/lua_engine.h"
#include "engine/memory_sample.h"
#include "engine/settings_files.h"
#include "engine/timer.h"
#include "engine/windows_interface.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "net/client.h"
#include "physics/havok.h"
#include "render/tile_mesh_lookup.h"
#include "world/path_finder.h"
#include "ui/gui.h"
#include "world/game_world.h"

namespace {

// Indexed by model slot, so the order must match the MODEL_ constants. The bird file stands in
// slots 3 and 4, which gives two separate CModel objects.
constexpr const char* kModelPaths[ENGINE_MODEL_COUNT] = {
    "data\\models\\referencebox.ms3d",  "data\\models\\referencesphere.ms3d",
    "data\\models\\shellcasings.ms3d",  "data\\models\\bird1.ms3d",
    "data\\models\\bird1.ms3d",         "data\\models\\camera.ms3d",
    "data\\models\\environment_grass.ms3d", "data\\models\\skydome.ms3d",
    "data\\models\\backgroundmesh.ms3d", "data\\models\\sprite.ms3d",
};

// Handed to g_direct3d as a function pointer; without a window it does nothing.
void PlaceWindow(int width, int height) {
    if (os::Window* window = g_windowsInterface.GetWindow()) window->SetFrameRect(0, 0, width, height, false, true);
}

// Both ends of the range are included. A slot that already has a model is loaded into again, and
// one whose allocation fails stays null while the rest go on.
void LoadModels(CGameEngine* engine, int first, int last) {
    for (int slot = first; slot <= last; ++slot) {
        if (!engine->m_models[slot]) engine->m_models[slot] = new (std::nothrow) CModel();
        if (engine->m_models[slot]) LoadPackageModel(kModelPaths[slot], engine->m_models[slot]);
    }
}

}  // namespace

gfx::Material DefaultMaterial{};

void FillDefaultMaterial(gfx::Material* material) {
    material->diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material->ambient = {0.7f, 0.7f, 0.7f, 0.7f};
    material->specular = {0.18f, 0.18f, 0.18f, 0.18f};
    material->emissive = {0.05f, 0.05f, 0.05f, 0.0f};
    material->power = 20.0f;
}

// Finds the table row for the configured screen size. That size wins, then 800x600, then the
// current row. With 800x600 in row 1 and a configured 1024x768 in row 2, the first loop picks 1
// and the second replaces it with 2; if 1024x768 isn't listed, 1 stays.
int32_t ChooseResolutionRow(int32_t current) {
    int32_t chosen = current;
    // The device may report more modes than the table holds, or fewer; only rows covered by both
    // are read.
    int32_t rows = g_direct3d.m_modeCount < RESOLUTION_ROW_COUNT ? g_direct3d.m_modeCount : RESOLUTION_ROW_COUNT;
    int32_t width = static_cast<int32_t>(ConsoleVariables[GV_SCREENWIDTH].value);
    int32_t height = static_cast<int32_t>(ConsoleVariables[GV_SCREENHEIGHT].value);
    for (int32_t row = 0; row < rows; ++row) {
        if (g_resolutions[row].width == 800 && g_resolutions[row].height == 600) chosen = row;
    }
    for (int32_t row = 0; row < rows; ++row) {
        if (g_resolutions[row].width == width && g_resolutions[row].height == height) chosen = row;
    }
    return chosen;
}

void EngineStartup(CGameEngine* engine) {
    BeginLogging();
    WriteLog("CGameEngine::['BrontaxOnline.exe' (v%d.%d) started]", VERSION_MAJOR, VERSION_MINOR);
    WriteLog("----------------------------------------------------------");
    WriteLog("CGameEngine::[Root directory, %s]", engine->m_startDir);
    WriteLog("CGameEngine::[Initializing game engine]");

    // Run before the console variables are read below, so that values set by the file take effect.
    ExecConfigFile("Config.cfg", &engine->m_console);
    engine->m_package[0].Load();

    UpdateFrameClock();
    engine->m_loadStartTime = engine->m_pTimer ? engine->m_pTimer->GetTime() : 0.0;
    int windowed = FindConsoleVariable("gv_windowed");
    int vsync = FindConsoleVariable("gv_vsync");
    // A variable that isn't found (negative index) counts as on, and the test order keeps that
    // index from reaching the array.
    engine->m_windowed = windowed < 0 || ConsoleVariables[windowed].value != 0.0f ? 1 : 0;
    engine->m_vsync = vsync < 0 || ConsoleVariables[vsync].value != 0.0f ? 1 : 0;
    engine->m_editorUpdateRate = 70.0f;
    LoadSettingsFile("Settings.set");
    AllocatePathBanks();

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InitFastSqrtTables();

    // The cast reads the table as pairs of int32_t, so each row must stay exactly a width followed
    // by a height.
    g_windowsInterface.AttachResolutionTable(reinterpret_cast<const int32_t(*)[2]>(g_resolutions),
                                             RESOLUTION_ROW_COUNT);
    g_windowsInterface.CreateAppWindow(640, 480);
    // The window handle and the placing function are set before Create, so both are there when it
    // runs.
    if (os::Window* window = g_windowsInterface.GetWindow()) g_direct3d.m_window = window->NativeHandle();
    g_direct3d.m_placeWindow = PlaceWindow;
    g_direct3d.Create();
    if (!g_directInput.Init()) ReportError("Unable to initialize DirectInput!");
    g_audio.Init();

    CLuaEngine::Init(&g_lua);  // logs its own start line
    ClientInit();
    StartImageLibrary();
    CHavok::Initialize();

    WriteLog("CGameEngine::[Initializing materials...]");
    FillDefaultMaterial(&DefaultMaterial);
    WriteLog("CGameEngine::[Loading basic shapes...]");
    LoadModels(engine, MODEL_REFERENCE_BOX, MODEL_REFERENCE_SPHERE);
    WriteLog("CGameEngine::[Loading basic models...]");
    LoadModels(engine, MODEL_SHELL_CASINGS, MODEL_ENVIRONMENT_GRASS);
    WriteLog("CGameEngine::[Loading skydome/background...]");
    LoadModels(engine, MODEL_SKY_DOME, MODEL_SPRITE);
    LinkCityToRenderGroups();
    FillTileTypes();

    // Comes after the devices, libraries and models are made, since it changes the resolution and
    // sets up the GUI and robots.
    EnterGame(engine);
    g_audio.StartGameCues();
    // The engine's clean-up runs after the entry returns, before any other
    // long-lived object of the program is torn down.
    std::atexit([] { EngineShutdown(&g_engine); });
}

void EnterGame(CGameEngine* engine) {
    // The braces are plain log text: one closes the start-up block, the other opens the game's.
    WriteLog("}");
    WriteLog("CGameEngine::[Entering game]");
    WriteLog("{");
    std::snprintf(LoadingStatusText, sizeof(LoadingStatusText), "%s", "Entering game...");
    engine->SetEngineState(ENGINE_STATE_GAME);

    // The counters and time stamps below restart together with the timer, so no later difference
    // mixes times from before and after the reset.
    if (engine->m_pTimer) engine->m_pTimer->Reset();
    engine->m_frameCount = 0;
    engine->m_frameTime = 0;
    engine->m_presentedFrames = 0;
    engine->m_lastSecondTime = 0;
    engine->m_lastUpdateTime = 0;
    engine->m_timing = FrameTimings{};
    // Puts the last snapshot far in the past: at time 0 the gap is already 1000.
    engine->m_timing.lastSnapshot = -1000.0;
    for (int i = 0; i < 3; ++i) engine->m_camPos[i] = engine->m_camAngles[i] = 0.0f;
    engine->m_followCamera[0] = engine->m_followCamera[1] = engine->m_followCamera[2] = 1.0f;
    engine->m_followCamera[3] = 4.0f;
    // Overrides whatever Config.cfg set, so shadows are off each time the game is entered.
    ConsoleVariables[GV_SHADOWS].value = 0.0f;

    WriteLog("-SetResolution");
    // ChangeResolution takes no arguments, so the row is stored in the engine first.
    engine->m_resIndex = ChooseResolutionRow(engine->m_resIndex);
    g_direct3d.ChangeResolution();
    UpdateDayNightColour(engine);
    PostReset();

    // The percentages are fixed texts, not measured progress; each is shown before the work it
    // names.
    ShowLoadingScreen(engine, "[1%] Seting up shadows/weather...", 0);
    UpdateDayNightColour(engine);
    CreateGUI(&engine->m_gui);
    ResetGUIState(&engine->m_gui);

    ShowLoadingScreen(engine, "[15%] Setting up skybox...", 0);
    ShowLoadingScreen(engine, "[17%] Loading GPU particle system...", 0);
    ShowLoadingScreen(engine, "[25%] Loading robots...", 0);
    InitRobots();
    ShowLoadingScreen(engine, "[80%] Loading human data...", 0);
    LoadHumanData();
    ShowLoadingScreen(engine, "[95%] Un-Caching textures...", 0);
    // Needs the GUI that was created and reset above.
    ExecuteMenuCommand(&engine->m_gui, GUI_COMMAND_MAIN_MENU);
    ShowLoadingScreen(engine, "[100%] Loading Complete...", 0);
}

// The exit handler is registered after g_engine was constructed, so it runs before that object's
// destructor, whose own call then finds m_shutDown set and returns.
void EngineShutdown(CGameEngine* engine) {
    if (engine->m_shutDown) return;
    engine->m_shutDown = 1;
    // The path finder's buffers free themselves with their own static object.
    CloseAllWindows(&engine->m_gui);
    if (g_client.m_peer) DeleteClientPeer();
    delete engine->m_pTimer;
    // Cleared because other code tests this pointer before using the timer.
    engine->m_pTimer = nullptr;
    // The reference lets the loop clear the slot itself; deleting a slot that was never filled
    // does nothing. Models and tile types go while the device still exists.
    for (CModel*& model : engine->m_models) {
        delete model;
        model = nullptr;
    }
    ReleaseTileTypes();
    if (!engine->m_logging) return;  // never started: nothing else was made
    WriteLog("CGameEngine::['BrontaxOnline.exe' stopped]");
    // Unpacked files are private temporary files, removed as soon as they are read,
    // so no shared "temp.tmp" is deleted here.
    for (CPackage& package : engine->m_package) package.Reset();
    // Either object alone is enough reason to shut down, as when Direct3D was created but the
    // device was not.
    if (g_direct3d.m_d3d || g_direct3d.m_device) g_direct3d.Shutdown();
    // Input is released before the window is.
    g_directInput.Release();  // logs its own line
    g_windowsInterface.Release();
}
