#include "game/game_engine.h"

#include "base/loading_progress.h"
#include "devices/graphics_device_steps.h"
#include "game/console_commands.h"
#include "game/engine_startup.h"
#include "game/loading_screen.h"
#include "render/effects.h"

float GangColourTable[GANG_COLOUR_COUNT][4] = {};

CGameEngine g_engine;

namespace {
// Loading steps below the top (the HDR surfaces) draw the loading screen through this.
void ShowLoadingScreenHook(const char* progress) { ShowLoadingScreen(&g_engine, progress, 0); }
}  // namespace

CGameEngine::CGameEngine() {
    SetLoadingScreenHook(ShowLoadingScreenHook);
    SetConsoleCommandRunner(RunConsoleCommand);
    // The device deletes the shaders at shutdown between the prop buffers and the GUI.
    g_shutdownReleaseSteps[SHUTDOWN_SHADERS] = [] { DeleteAllShaders(&g_engineCore); };
    static const int colours[GANG_COLOUR_COUNT][4] = {
        {0, 75, 60, 255}, {115, 0, 0, 255}, {0, 0, 0, 255},       {0, 0, 0, 255},
        {0, 0, 0, 250},   {0, 0, 0, 255},   {255, 255, 255, 255},
    };
    for (int gang = 0; gang < GANG_COLOUR_COUNT; ++gang) {
        for (int component = 0; component < 4; ++component) {
            GangColourTable[gang][component] = static_cast<float>(colours[gang][component]) / 255.0f;
        }
    }
}

CGameEngine::~CGameEngine() { EngineShutdown(this); }
