/*
 * Holds the scene's shared globals and the small steps that change them. The start values are set
 * before main runs, and ResetSceneState brings them back.
 */
#include "render/scene_state.h"

#include <cstring>

#include "base/engine_core.h"
#include "base/log.h"

SceneFrameInputs g_sceneInputs{};
ScenePassHooks g_scenePasses{};
SceneState g_scene{};

namespace {

// Its constructor runs during static initialisation; g_scene is defined above it in this file, so
// it already exists by then.
struct SceneStateSetUp {
    SceneStateSetUp() { ResetSceneState(); }
} SetUpSceneState;

constexpr int MISSING_PASS_NOTES = 32;
// Keeps the callers' pointers, not copies, so a noted name must stay valid for the whole run;
// string literals do.
const char* NotedPasses[MISSING_PASS_NOTES];

}  // namespace

void ResetSceneState() {
    g_scene = SceneState{};
    g_scene.view = gfx::MatrixIdentity();
    g_scene.projection = gfx::MatrixIdentity();
    g_scene.adaptationRequested = 1;
    g_scene.bloomAndStar = 1;
    g_scene.skyDome = 1;
    g_scene.middleGrey = 0.5f;
}

// Adds 1 per frame, or 2 once daySkyFade reaches 0.05, so SCENE_WARM_UP_VEHICLES is passed after
// 100 frames at night or 50 by day.
void AdvanceSceneWarmUp(uint8_t menuActive, uint8_t safeMode, float daySkyFade) {
    if (menuActive || safeMode) return;
    ++g_scene.warmUpCounter;
    if (daySkyFade >= 0.05f) ++g_scene.warmUpCounter;
}

// Slots fill from the front, so the first empty one proves the name is new; names are compared by
// text, not by pointer.
void NoteMissingPass(const char* name) {
    for (const char*& noted : NotedPasses) {
        if (noted && std::strcmp(noted, name) == 0) return;
        if (noted) continue;
        noted = name;
        break;
    }
    WriteLog("CGameEngine::[The scene's %s pass is skipped: no drawer is installed for it]", name);
}

double SceneNow() { return g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() : 0.0; }
