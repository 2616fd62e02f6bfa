// What the scene benchmarks share: the game entered once per program with the
// given display, an offline map started, a fixed camera at noon, and one frame
// with or without the 3D scene.
#pragma once

#include <stdlib.h>
#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "base/console_variables.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "game/engine_frame.h"
#include "game/engine_startup.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "platform/gfx/recording_device.h"
#include "render/hdr.h"
#include "render/render_groups.h"
#include "render/tile_mesh_lookup.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

// The match as the scene benchmarks look at it: no fade, no robot choice or
// spectator overlay, the fixed camera and noon.
inline void PlaceSceneCamera() {
    ScreenFade = 0.0f;
    robotChoiceActive = 0;
    g_engine.m_gui.m_spectatorOverlay = 0;
    const float camera[3] = {0.0f, -260.0f, 300.0f}, angles[3] = {-10.0f, -45.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        g_engine.m_camPos[i] = camera[i];
        g_engine.m_camAngles[i] = angles[i];
    }
    g_world.m_clock.gameHour = 12;
}

// Enters the game with the display ("headless" or "offscreen"); false when it
// cannot be entered here.
inline bool EnterSceneGame(const char* display) {
    static bool tried = false, entered = false;
    if (tried) return entered;
    tried = true;
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/bx_bench_scene_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    fs::create_directory_symlink(fs::path(BX_GAME_DIR) / "data", fs::path(pattern) / "data");
    if (chdir(pattern) != 0) return false;
    setenv("BX_DISPLAY", display, 1);
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    g_engine.m_logging = 1;
    g_engine.m_windowed = 1;
    g_engine.m_resIndex = 1;  // 800 x 600
    g_engine.m_models[MODEL_SKY_DOME] = new CModel();
    LoadPackageModel("data\\models\\skydome.ms3d", g_engine.m_models[MODEL_SKY_DOME]);
    LinkCityToRenderGroups();
    InstallSceneHost(&g_engine);
    InstallTerrainServices();
    if (g_direct3d.Create() != 1) return false;
    // The device's resources go before the static objects they use, as the game's own exit does.
    std::atexit([] { EngineShutdown(&g_engine); });
    EnterGame(&g_engine);
    StartOfflinePractice(&g_engine.m_gui);
    PlaceSceneCamera();
    entered = g_direct3d.m_device != nullptr;
    return entered;
}

// One frame: the render-group refill and FrameRender, the 3D scene left out
// when `scene` is false.
inline void SceneBenchFrame(bool scene) {
    gfx::Effect* effect = g_hdr.effect;
    if (!scene) g_hdr.effect = nullptr;
    UpdateRenderGroups(&g_engineCore);
    FrameRender(&g_engine);
    g_hdr.effect = effect;
}
