/*
 * Takes the program from its first log line to the main menu, and takes it down again at exit.
 * EngineStartup opens the package archive, runs the configuration, makes the window, device,
 * input, audio, script and physics, loads the basic models and installs the hooks, then calls
 * EnterGame. EnterGame settles the resolution, registers what a device reset or shutdown has to
 * release and restore, and loads textures and game data between loading-screen calls. Models and
 * textures are loaded into slots of the engine object, which the device steps later clear or
 * refill. EngineShutdown also copes with an engine that never started.
 */
#include "game/engine_startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/memory_sample.h"
#include "base/random_seed.h"
#include "base/settings_files.h"
#include "base/timer.h"
#include "city/props.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "city/tile_types.h"
#include "devices/cue_player.h"
#include "devices/devil_interface.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "devices/input_device.h"
#include "devices/lua_engine.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "game/overlay.h"
#include "game/scene_host.h"
#include "game/world_host.h"
#include "game/world_outputs.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"
#include "net/client.h"
#include "net/gang_colours.h"
#include "net/lan_search.h"
#include "physics/havok.h"
#include "render/decal_render.h"
#include "render/depth_of_field.h"
#include "render/environment_map.h"
#include "render/glow_effect.h"
#include "render/gpu_particles.h"
#include "render/hdr.h"
#include "render/heat_blur.h"
#include "render/light_shafts_render.h"
#include "render/motion_blur.h"
#include "render/occlusion_pass.h"
#include "render/particles.h"
#include "render/post_processing_targets.h"
#include "render/projective_textures.h"
#include "render/render_groups.h"
#include "render/robot_models_gpu.h"
#include "render/shadow_maps.h"
#include "render/sprite_effects.h"
#include "render/test_assets.h"
#include "render/tile_mesh_lookup.h"
#include "ui/game_panels.h"
#include "ui/gui.h"
#include "ui/menu_commands.h"
#include "ui/unit_labels.h"
#include "world/explosion.h"
#include "world/game_world.h"
#include "world/items.h"
#include "world/path_finder.h"
#include "world/picking.h"
#include "world/robot_ai.h"
#include "world/robot_model_table.h"
#include "world/vehicle_types.h"

namespace {

// Indexed by EngineModel, so the rows must keep the enum's order. The bird file stands twice
// because MODEL_BIRD (3) and MODEL_BIRD_2 (4) are separate slots, each with a CModel of its own. A
// new enum value without a row here would leave a null path at the end of the array.
constexpr const char* kModelPaths[ENGINE_MODEL_COUNT] = {
    "data\\models\\referencebox.ms3d",
    "data\\models\\referencesphere.ms3d",
    "data\\models\\shellcasings.ms3d",
    "data\\models\\bird1.ms3d",
    "data\\models\\bird1.ms3d",
    "data\\models\\camera.ms3d",
    "data\\models\\environment_grass.ms3d",
    "data\\models\\skydome.ms3d",
    "data\\models\\backgroundmesh.ms3d",
    "data\\models\\sprite.ms3d",
};

// Each row names its destination slot, so moving a row changes when the texture is loaded, not
// where it ends up. One file may fill several slots, as DetailTexture.tga does for three.
struct EngineTextureLoad {
    EngineTexture slot;
    const char* path;
    uint8_t fullChain;  // 1: every mip level, else the top level only
};

// The textures loaded after the cube map, in their load order.
constexpr EngineTextureLoad kEngineTextureLoads[] = {
    {ENGINE_TEXTURE_NO_LUMINANCE, "data\\textures\\lod1\\NoLuminance.tga", 0},
    {ENGINE_TEXTURE_BEAM, "data\\textures\\lod1\\beam.tga", 1},
    {ENGINE_TEXTURE_BEAM_ARROW, "data\\textures\\lod1\\beamarrow.tga", 1},
    {ENGINE_TEXTURE_TRACER, "data\\textures\\lod1\\tracer.tga", 1},
    {ENGINE_TEXTURE_LASER_TRACER_BLUE, "data\\textures\\lod1\\lasertracerB.tga", 0},
    {ENGINE_TEXTURE_LASER_TRACER_RED, "data\\textures\\lod1\\lasertracerR.tga", 0},
    {ENGINE_TEXTURE_RAIN_PARTICLE, "data\\textures\\environment\\rainparticle.tga", 0},
    {ENGINE_TEXTURE_RAIN_DROP_SPLAT, "data\\textures\\environment\\raindropsplat.tga", 0},
    {ENGINE_TEXTURE_FLARE_STAGE_1, "data\\textures\\decals\\illumination_flare_stage1.tga", 1},
    {ENGINE_TEXTURE_FLARE_STAGE_2, "data\\textures\\decals\\illumination_flare_stage2.tga", 1},
    {ENGINE_TEXTURE_BULLET_HOLE, "data\\textures\\decals\\bullethole1.tga", 0},
    {ENGINE_TEXTURE_BLOOD, "data\\textures\\decals\\blood1.tga", 0},
    {ENGINE_TEXTURE_SCORCH, "data\\textures\\decals\\scorch1.tga", 0},
    {ENGINE_TEXTURE_BULLET_GLASS, "data\\textures\\decals\\bulletglass.tga", 0},
    {ENGINE_TEXTURE_DUST_CLOUD, "data\\textures\\lod1\\dustcloud1.tga", 1},
    {ENGINE_TEXTURE_DETAIL_1, "data\\textures\\lod1\\DetailTexture.tga", 1},
    {ENGINE_TEXTURE_DETAIL_2, "data\\textures\\lod1\\DetailTexture.tga", 1},
    {ENGINE_TEXTURE_DETAIL_3, "data\\textures\\lod1\\DetailTexture.tga", 1},
};

// The position in this list is the index into m_environmentTextures, so sky, cloud, ambient, fog
// and sun have to stay in SkyTexture order.
constexpr const char* kSkyTexturePaths[SKY_TEXTURE_COUNT] = {
    "data\\textures\\environment\\sky.tga",          "data\\textures\\environment\\cloudcolor.tga",
    "data\\textures\\environment\\ambientcolor.tga", "data\\textures\\environment\\fogcolor.tga",
    "data\\textures\\environment\\suncolor.tga",
};

// Full-chain textures take the level of detail of gv_texture_lod through the loader.
void LoadEngineTexture(CGameEngine* engine, CTextureSlot* slot, const char* path, bool fullChain) {
    CPackage::LoadTexture(path, &engine->m_package[0], slot, fullChain ? TEXTURE_FULL_MIP_CHAIN : 1, 0);
}

// Runs as a shutdown step, which takes no argument, and so works on g_engine directly. The slots
// are members of the engine object and stay; only what they hold is let go.
void ReleaseEngineTextures() {
    CGameEngine* engine = &g_engine;
    for (CTextureSlot& slot : engine->m_textures) slot.Clear();
    for (CTextureSlot& slot : engine->m_caustics) slot.Clear();
    for (CTextureSlot& slot : engine->m_environmentTextures) slot.Clear();
    engine->m_cubeMap.Clear();
    ReleaseSkyResources();
    ReleaseVertexDeclarations();
}

// Fits LoadCubeMap to the argument-free restore table and passes its 1 or 0 on as the result of
// the step.
int RestoreCubeMap() { return LoadCubeMap(&g_engine); }

// The device steps of the render set-ups entering the game makes; each row is
// filled once and stays.
void RegisterDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_ENGINE_TEXTURES_AND_BUFFERS] = ReleaseEngineTextures;
    // A reset clears the cube map alone, whereas the shutdown row above empties the other texture
    // slots as well. RestoreCubeMap in the next row loads the file again to refill this slot.
    g_resetReleaseSteps[RESET_ENGINE_TEXTURES_AND_CUBE_MAP] = [] { g_engine.m_cubeMap.Clear(); };
    g_restoreSteps[RESTORE_CUBE_MAP] = RestoreCubeMap;
    g_shutdownReleaseSteps[SHUTDOWN_TERRAIN_CHUNK_TEXTURES] = [] { ReleaseTerrainChunkTextures(&g_engineCore); };
    g_resetReleaseSteps[RESET_TERRAIN_CHUNK_TEXTURES] = [] { ReleaseTerrainChunkTextures(&g_engineCore); };
    g_resetReleaseSteps[RESET_ENGINE_BUFFERS] = ReleaseVertexDeclarations;
    // A restore step has to return an int. The creation call gives this step no result to pass on,
    // so it reports 1 in every case, as the vertex declaration step below does.
    g_restoreSteps[RESTORE_RENDER_GROUPS] = [] {
        CreateRenderGroups(&g_engineCore);
        return 1;
    };
    g_restoreSteps[RESTORE_VERTEX_DECLARATIONS] = [] {
        CreateVertexDeclarations(&g_engineCore);
        return 1;
    };
    RegisterHdrDeviceSteps();
    RegisterProjectiveTextureDeviceSteps();
    RegisterShadowMapDeviceSteps();
    RegisterPostProcessingDeviceSteps();
    RegisterGlowDeviceSteps();
    RegisterHeatBlurDeviceSteps();
    RegisterMotionBlurDeviceSteps();
    DepthOfField::RegisterDeviceSteps();
    RegisterOcclusionDeviceSteps();
    RegisterTestAssetDeviceSteps();
    RegisterEnvironmentMapDeviceSteps();
    RegisterGpuParticleDeviceSteps();
    RegisterCharacterDeviceSteps();
}

// The particle, tracer and decal drawing reads these engine textures and the gang colours.
void LinkEffectTextures(CGameEngine* engine) {
    // The table is filled by position, so the order here must match the members of
    // EffectDrawTextures. It holds addresses of slots, not of textures: a slot that is cleared and
    // loaded again needs no new link, but the engine object has to outlive the drawing code that
    // uses them.
    const CTextureSlot* t = engine->m_textures;
    g_effectDrawTextures = EffectDrawTextures{
        &t[ENGINE_TEXTURE_DUST_CLOUD],       &t[ENGINE_TEXTURE_TRACER],        &t[ENGINE_TEXTURE_LASER_TRACER_BLUE],
        &t[ENGINE_TEXTURE_LASER_TRACER_RED], &t[ENGINE_TEXTURE_FLARE_STAGE_1], &t[ENGINE_TEXTURE_FLARE_STAGE_2],
        &t[ENGINE_TEXTURE_BULLET_HOLE],      &t[ENGINE_TEXTURE_BLOOD],         &t[ENGINE_TEXTURE_SCORCH]};
    g_gangDecalSource.colours = GangColourTable;
    NetGangColourTable = GangColourTable;
    g_gangDecalSource.colourCount = GANG_COLOUR_COUNT;
    // The gang-symbol decals show the GUI's symbol textures.
    g_gangDecalSource.symbols = &unitLabelTextures[LABEL_TEXTURE_SYMBOL_FIRST];
    g_gangDecalSource.symbolCount = GANG_SYMBOL_COUNT;
}

// Handed to the graphics device as its m_placeWindow callback. Without a window it does nothing.
void PlaceWindow(int width, int height) {
    if (os::Window* window = g_windowsInterface.GetWindow()) window->SetFrameRect(0, 0, width, height, false, true);
}

// Both ends of the range are included, so a call with slots 2 and 6 loads five models. A slot that
// already has a CModel keeps the object and loads into it again. When the allocation fails the
// slot stays null and is passed over, so users of m_models have to expect null entries.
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

int LoadCubeMap(CGameEngine* engine) {
    // Emptied before the load, so that a load which fails cannot leave the previous cube map
    // behind to pass the check below.
    engine->m_cubeMap.Clear();
    // A single level asked for, so the reference-texture mode never replaces it;
    // the file keeps its own levels.
    CPackage::LoadTexture(CUBE_MAP_PATH, &engine->m_package[0], &engine->m_cubeMap, 1, 0);
    // Success is judged by what is in the slot. An empty slot and a texture of another kind both
    // count as failure, and the latter is cleared so that no flat texture stays where a cube is
    // expected.
    const gfx::BaseTexture* cube = engine->m_cubeMap.Get();
    if (cube && cube->GetKind() == gfx::TextureKind::Cube) return 1;
    engine->m_cubeMap.Clear();
    return 0;
}

namespace {

float TerrainGroundHeight(float x, float z) { return GetTerrainHeight(x, z); }

void ScriptDriverInput(int32_t slot, float steering, float throttle, bool handBrake, bool reverse) {
    CHavok::SetDriverInput(slot, steering, throttle, handBrake ? 1 : 0, reverse ? 1 : 0);
}

}  // namespace

void InstallGroundHeight() {
    SetCameraTerrainHeight(TerrainGroundHeight);
    SetLuaGroundHeight(TerrainGroundHeight);
}

void InstallScriptVehicles() {
    SetLuaVehicleHooks(VEHICLE_SLOT_COUNT, CHavok::HasVehicle, ScriptDriverInput);
    // The dealership names its vehicles from the types "define_vehicle" made.
    SetVehicleTypeNameSource([](int32_t type) -> const char* {
        const VehicleType* row = VehicleTypeAt(type);
        // A type number without a row gives null, so whoever asks for the name has to accept null.
        return row ? row->m_szName : nullptr;
    });
}

int32_t ChooseResolutionRow(int32_t current) {
    // Every row of the table counts, also those the mode enumeration did not
    // reach: they keep the built-in sizes.
    int32_t chosen = current;
    const int32_t rows = RESOLUTION_ROW_COUNT;
    // Console variables hold floats; the cast drops any fraction, so 1024.9 looks for a width of
    // 1024.
    int32_t width = static_cast<int32_t>(ConsoleVariables[GV_SCREENWIDTH].value);
    int32_t height = static_cast<int32_t>(ConsoleVariables[GV_SCREENHEIGHT].value);
    for (int32_t row = 0; row < rows; ++row) {
        if (g_resolutions[row].width == 800 && g_resolutions[row].height == 600) chosen = row;
    }
    // This pass has to come second, because the later assignment wins. With 800 x 600 in row 2 and
    // a wanted 1024 x 768 in row 5, the first pass sets 2 and this one replaces it with 5. If the
    // wanted size is in no row, 2 stands. Neither loop stops at its first hit, so among equal rows
    // the last is taken.
    for (int32_t row = 0; row < rows; ++row) {
        if (g_resolutions[row].width == width && g_resolutions[row].height == height) chosen = row;
    }
    return chosen;
}

void EngineStartup(CGameEngine* engine) {
    // Comes before the first WriteLog, since log lines reach the file only once start-up has
    // begun. EngineShutdown reads m_logging to tell whether that ever happened.
    BeginLogging();
    WriteLog("CGameEngine::['BrontaxOnline.exe' (v%d.%d) started]", VERSION_MAJOR, VERSION_MINOR);
    WriteLog("----------------------------------------------------------");
    WriteLog("CGameEngine::[Root directory, %s]", engine->m_startDir);
    WriteLog("CGameEngine::[Initializing game engine]");

    // The archive first: the definition files Config.cfg runs, and the models
    // they load, may come out of it.
    engine->m_package[0].Load();
    ExecConfigFile("Config.cfg", &engine->m_console);
    LoadItemTexts();

    UpdateFrameClock();
    engine->m_loadStartTime = GetEngineTime(&g_engineCore);
    int windowed = FindConsoleVariable("gv_windowed");
    int vsync = FindConsoleVariable("gv_vsync");
    // A variable that does not exist counts as on, and so does any value other than 0. The test
    // for a negative index must stay on the left: it keeps the array from being read at that
    // index. Config.cfg has already run here, so its values are the ones seen.
    engine->m_windowed = windowed < 0 || ConsoleVariables[windowed].value != 0.0f ? 1 : 0;
    engine->m_vsync = vsync < 0 || ConsoleVariables[vsync].value != 0.0f ? 1 : 0;
    engine->m_editorUpdateRate = 70.0f;
    LoadSettingsFile("Settings.set");
    AllocatePathBanks();
    CHDR::Init();

    // The clock counts whole seconds, so two starts within the same second get the same seed.
    SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
    InitFastSqrtTables();

    // The cast reads each row as two int32_t values, so the row type of g_resolutions must hold
    // width and then height and nothing else. Another member would shift every row after the
    // first.
    g_windowsInterface.AttachResolutionTable(reinterpret_cast<const int32_t(*)[2]>(g_resolutions),
                                             RESOLUTION_ROW_COUNT);
    g_windowsInterface.CreateAppWindow(640, 480);
    // The window is made first because the device gets its native handle, and the placement
    // callback, before Create runs. The 640 x 480 above is only the starting size; EnterGame
    // changes the resolution later.
    if (os::Window* window = g_windowsInterface.GetWindow()) g_direct3d.m_window = window->NativeHandle();
    g_direct3d.m_placeWindow = PlaceWindow;
    g_direct3d.Create();
    if (!g_directInput.Init()) ReportError("Unable to initialize DirectInput!");
    g_audio.Init();

    InstallRobotScriptHooks();
    CLuaEngine::Init(&g_lua);  // logs its own start line
    ClientInit();
    LoadLanSearchSettings();
    StartImageLibrary();
    CHavok::Initialize();

    WriteLog("CGameEngine::[Initializing materials...]");
    FillDefaultMaterial(&DefaultMaterial);
    WriteLog("CGameEngine::[Loading basic shapes...]");
    // The three LoadModels calls cover slots 0 to 1, 2 to 6 and 7 to 9, which together are all
    // ten. A model added to the enum must fall inside one of these ranges to be loaded.
    LoadModels(engine, MODEL_REFERENCE_BOX, MODEL_REFERENCE_SPHERE);
    WriteLog("CGameEngine::[Loading basic models...]");
    LoadModels(engine, MODEL_SHELL_CASINGS, MODEL_ENVIRONMENT_GRASS);
    WriteLog("CGameEngine::[Loading skydome/background...]");
    LoadModels(engine, MODEL_SKY_DOME, MODEL_SPRITE);
    LinkCityToRenderGroups();
    LinkCityToParticles();
    LinkCityToExplosions();
    FillTileTypes();
    g_terrain.isPointInView = IsTerrainPointInView;
    InstallWorldHost(engine);
    InstallSceneHost(engine);
    InstallTerrainServices();
    InstallGroundHeight();
    InstallScriptVehicles();

    // Comes after the set-up above because it draws on the archive, the device and the console
    // variables. The game cues start only when it has returned.
    EnterGame(engine);
    g_audio.StartGameCues();
}

void EnterGame(CGameEngine* engine) {
    WriteLog("}");
    WriteLog("CGameEngine::[Entering game]");
    WriteLog("{");
    std::snprintf(LoadingStatusText, sizeof(LoadingStatusText), "%s", "Entering game...");
    // A quit asked for during start-up (the line "exit" in Config.cfg) outlasts entering
    // the game: the loading still completes, and the main loop ends at its first pass.
    if (engine->m_state == ENGINE_STATE_QUIT) {
        WriteLog("CGameEngine::[Quit asked for during start-up: the game stops once it is loaded]");
    } else {
        engine->SetEngineState(ENGINE_STATE_GAME);
    }

    // The counters and stored times go back to zero along with the timer, so that none of them is
    // left ahead of the restarted clock.
    if (engine->m_pTimer) engine->m_pTimer->Reset();
    engine->m_frameCount = 0;
    engine->m_frameTime = 0;
    engine->m_presentedFrames = 0;
    engine->m_lastSecondTime = 0;
    engine->m_lastUpdateTime = 0;
    engine->m_timing = FrameTimings{};
    // The shown timings are refreshed every 250 ms. Even at a clock reading of 0 the difference is
    // 0 - (-1000) = 1000 ms, so the first copy is due at once.
    engine->m_timing.lastSnapshot = -1000.0;
    for (int i = 0; i < 3; ++i) engine->m_camPos[i] = engine->m_camAngles[i] = 0.0f;
    engine->m_followCamera[0] = engine->m_followCamera[1] = engine->m_followCamera[2] = 1.0f;
    engine->m_followCamera[3] = 4.0f;
    // Set after Config.cfg and Settings.set have been run, so a value they gave this variable does
    // not outlast entering the game.
    ConsoleVariables[GV_SHADOWS].value = 0.0f;

    WriteLog("-SetResolution");
    // The row is stored before ChangeResolution, which is given no size as an argument. Passing
    // the present index keeps it when the table has no match.
    engine->m_resIndex = ChooseResolutionRow(engine->m_resIndex);
    g_direct3d.ChangeResolution();
    UpdateDayNightColour();
    PostReset();
    LoadConsoleBackdrop(engine);  // the reference texture

    // The percentages are fixed texts, not measured progress: they jump from 25 to 80 across the
    // robot loading alone. A step added in between has to bring its own text.
    ShowLoadingScreen(engine, "[1%] Seting up shadows/weather...", 0);
    UpdateDayNightColour();
    CreateGUI(&engine->m_gui);
    ResetGUIState(&engine->m_gui);
    // Filled only after ChangeResolution and PostReset above, so on the first entry neither of
    // them finds steps for resources that have not been made yet.
    RegisterDeviceSteps();
    InitProjectiveTextures(&g_engineCore);
    // The old surfaces are released before new ones are made, and the back buffer description is
    // the one in force after the resolution change above.
    CHDR::ReleaseSurfaces();
    CHDR::CreateSurfaces(g_direct3d.m_device);
    CHDR::ResetSurfaces(g_direct3d.m_device, g_direct3d.m_backBufferDesc);
    CreateShadowMaps(&g_engineCore);
    CreateVertexDeclarations(&g_engineCore);

    WriteLog("CGameEngine::[Creating cubemap...]");
    // A missing cube map is logged and loading goes on with an empty slot, so code that draws with
    // m_cubeMap has to cope with null.
    if (!LoadCubeMap(engine)) WriteLog("CGameEngine::[ERROR: FAILED TO LOAD CUBE MAP!]");
    for (const EngineTextureLoad& load : kEngineTextureLoads)
        LoadEngineTexture(engine, &engine->m_textures[load.slot], load.path, load.fullChain != 0);
    LinkEffectTextures(engine);

    CreateRenderGroups(&g_engineCore);
    LoadEngineTexture(engine, &engine->m_textures[ENGINE_TEXTURE_LIGHT_FLARE], "data\\textures\\lod1\\lightflare.tga",
                      false);
    // The files are numbered from caust0.bmp to caust31.bmp, and the number is also the slot
    // index. The longest path has 34 characters, which leaves ample room in the buffer.
    for (int i = 0; i < CAUSTIC_TEXTURE_COUNT; ++i) {
        char path[64];
        std::snprintf(path, sizeof(path), "data\\textures\\caustics\\caust%d.bmp", i);
        LoadEngineTexture(engine, &engine->m_caustics[i], path, false);
    }

    ShowLoadingScreen(engine, "[15%] Setting up skybox...", 0);
    for (int i = 0; i < SKY_TEXTURE_COUNT; ++i)
        LoadEngineTexture(engine, &engine->m_environmentTextures[i], kSkyTexturePaths[i], false);
    BuildSkyColourTables(100.0f);
    ShowLoadingScreen(engine, "[17%] Loading GPU particle system...", 0);
    InitGPUParticles();
    ShowLoadingScreen(engine, "[25%] Loading robots...", 0);
    InstallRobotRenderer();
    InitRobots();
    ShowLoadingScreen(engine, "[80%] Loading human data...", 0);
    LoadHumanData();
    LoadCharacterModels();
    SetupEnvironmentMap(&g_engineCore);
    LoadEngineTexture(engine, &engine->m_textures[ENGINE_TEXTURE_MICRO_DETAIL], "data\\textures\\lod1\\MicroDetail.tga",
                      true);
    // Only the flag is reset; the other data of a mark stays until the mark is used again.
    for (SkidMark& mark : g_spriteEffects.skidMarks) mark.inUse = 0;
    ShowLoadingScreen(engine, "[95%] Un-Caching textures...", 0);
    UncacheTextures(&g_engineCore);
    ExecuteMenuCommand(&engine->m_gui, MENU_COMMAND_MAIN_MENU);
    ShowLoadingScreen(engine, "[100%] Loading Complete...", 0);
    ResetImageDecodeBudget();
}

void EngineShutdown(CGameEngine* engine) {
    // Both the exit registration and the destructor lead here. The flag is set before any other
    // work, so a second call, even one made during the first, returns at once.
    if (engine->m_shutDown) return;
    engine->m_shutDown = 1;
    // The path finder's buffers free themselves with their own static object.
    CloseAllWindows(&engine->m_gui);
    if (g_client.m_peer) DeleteClientPeer();
    delete engine->m_pTimer;
    engine->m_pTimer = nullptr;
    // The loop variable refers to the array entry itself, so the null is written into m_models and
    // not into a copy. Slots that never got a model are null already, which delete accepts.
    for (CModel*& model : engine->m_models) {
        delete model;
        model = nullptr;
    }
    ReleaseTileTypes();
    if (!engine->m_logging) return;  // never started: nothing else was made
    DeleteReferenceProps();
    WriteLog("CGameEngine::['BrontaxOnline.exe' stopped]");
    // Unpacked files are private temporary files, removed as soon as they are read,
    // so no shared "temp.tmp" is deleted here.
    for (CPackage& package : engine->m_package) package.Reset();
    // Either pointer is enough, so a device set-up that stopped halfway is shut down too. The
    // window is released last, after the device that was given its handle.
    if (g_direct3d.m_d3d || g_direct3d.m_device) g_direct3d.Shutdown();
    g_directInput.Release();  // logs its own line
    g_windowsInterface.Release();
}
