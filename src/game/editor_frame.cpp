/*
 * Runs one pass of the city editor: a rate-limited update, then drawing. EditorFrame compares the
 * time with g_cityEditor.lastFrameTime, which EditorUpdate moves on, so passes between updates
 * just draw the same state again. The editor's time of day is written into the world's clock as
 * the last step of an update, after the world tick.
 */
#include "game/editor_frame.h"

#include "city/editor_state.h"
#include "devices/game_window.h"
#include "devices/input_device.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"
#include "render/sky_colours.h"
#include "ui/editor_input.h"
#include "ui/gui.h"
#include "world/game_world.h"
#include "world/world_utility.h"

namespace {

constexpr float kEditorPulseStep = 0.0025f;
constexpr float kEditorPulseLimit = 0.2f;
constexpr int32_t kDawnHour = 6;
constexpr int32_t kDawnMinute = 30;
constexpr int32_t kDuskHour = 17;

// The city's lists and markers are cleared every 30 s (and at once after the
// marker switches change), as the editor's recalculation does.
void PeriodicReset(double now) {
    if (now - g_cityEditor.lastReset < EDITOR_RESET_PERIOD_MS) return;
    g_cityEditor.lastReset = now;
    ClearCityArrays(&g_world.m_city);
    ResetVisibility(&g_world.m_city);
}

// Steps are whole per update and ignore the frame factor. The pulse swings between -0.2 and 0.2,
// about 80 updates from 0 to a limit.
void AdvanceEditorAnimation(CGameEngine* engine) {
    engine->m_animTime += 1.0f;
    if (engine->m_animTime >= ANIM_TIME_WRAP) engine->m_animTime = 0.0f;
    engine->m_pulse += engine->m_pulseDirection == 0 ? kEditorPulseStep : -kEditorPulseStep;
    if (engine->m_pulse >= kEditorPulseLimit) engine->m_pulseDirection = 1;
    if (engine->m_pulse <= -kEditorPulseLimit) engine->m_pulseDirection = 0;
}

void EditorUpdate(CGameEngine* engine, double now) {
    g_cityEditor.lastFrameTime = now;
    ++engine->m_frameCount;
    engine->m_frameFactor = FrameFactorFor(now - engine->m_lastUpdateTime);
    engine->m_lastUpdateTime = now;
    EditorInput(&engine->m_gui);
    // Escape may have left the editor.
    if (engine->m_editorMode != 1) return;
    UpdateGUI(&engine->m_gui);
    if (g_frameServices.worldTick) g_frameServices.worldTick();
    PeriodicReset(now);
    AdvanceEditorAnimation(engine);
    ApplyEditorTimeOfDay(g_cityEditor.timeOfDay);
}

}  // namespace

void ApplyEditorTimeOfDay(float hours) {
    WorldClock& clock = g_world.m_clock;
    clock.gameHour = int32_t(hours);
    clock.gameMinute = int32_t((hours - float(clock.gameHour)) * 60.0f);
    clock.isNight = clock.gameHour < kDawnHour || (clock.gameHour == kDawnHour && clock.gameMinute < kDawnMinute) ||
                            clock.gameHour >= kDuskHour
                        ? 1
                        : 0;
}

void EditorFrame(CGameEngine* engine) {
    UpdateFrameRateCounter(engine);
    const double now = GetEngineTime(&g_engineCore);
    // A rate of zero or less falls back to the default, which also keeps the division below valid.
    const float rate = engine->m_editorUpdateRate > 0.0f ? engine->m_editorUpdateRate : EDITOR_UPDATE_RATE;
    if (now - g_cityEditor.lastFrameTime >= 1000.0 / rate) {
        g_directInput.PollKeyboard();
        g_directInput.PollMouse();
        g_directInput.PollGamepads();
        g_windowsInterface.ShowSystemCursor(true);
        SaveScreenshotOnF5(engine);
        if (!engine->m_console.IsOpen()) EditorUpdate(engine, now);
        // Input may have left the editor during the update, and then this pass ends without
        // drawing.
        if (engine->m_editorMode != 1) return;
        UpdateDayNightColour();
        if (g_frameServices.updateRenderGroups) g_frameServices.updateRenderGroups();
    }
    FrameRender(engine);
}
