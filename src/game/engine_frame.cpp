/*
 * Drives one pass of the running game, from polling the devices to presenting the picture.
 * EngineFrame calls FrameUpdate for input and controls, then the subsystems through the
 * g_frameServices table, and last FrameRender. The frame factor set in FrameUpdate scales the
 * particles and animation that follow, so input has to come first. The engine object carries the
 * pause, menu and timing state that decides which steps run.
 */
#include "game/engine_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/log.h"
#include "base/memory_sample.h"
#include "base/timer.h"
#include "devices/cue_player.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "game/overlay.h"
#include "game/player_controls.h"
#include "game/scene_host.h"
#include "game/screenshot_names.h"
#include "net/client.h"
#include "physics/havok.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"
#include "render/environment_map.h"
#include "render/particles.h"

#include "render/hdr.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "ui/gang_panel_input.h"
#include "ui/gui.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/game_world.h"
#include "world/picking.h"
#include "world/robot_ai.h"

float ScanLineIntensity = 0.0f;

namespace {

double Now(CGameEngine*) { return GetEngineTime(&g_engineCore); }

// The view starts as the identity matrix, so the audio still gets a usable one when there is no
// device to ask.
void AudioUpdate() {
    AudioFrame frame{};
    frame.menuActive = g_engine.m_gui.m_menuActive;
    gfx::Matrix view{};
    for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
    if (g_direct3d.m_device) g_direct3d.m_device->GetTransform(gfx::TransformKind::View, &view);
    std::memcpy(frame.view, view.m, sizeof(frame.view));
    frame.worldFrameCounter = g_world.m_frameCounter;
    g_audio.Update(frame);
}

void ClientReceiveStep() { ClientReceive(); }
void UpdateGUIStep() { UpdateGUI(&g_engine.m_gui); }
void PhysicsStep() { CHavok::Step(); }
// The live count is taken after the update, so the overlay shows this frame's particles.
void UpdateParticlesStep(double frameFactor) {
    UpdateParticles(&g_particlePool, static_cast<float>(frameFactor));
    g_overlayCounters.particles = g_particlePool.liveCount;
}
void UpdateRenderGroupsStep() { UpdateRenderGroups(&g_engineCore); }
void SampleMemoryStep() { SampleMemory(&g_engineCore); }

// The high bit of a key's byte marks it as down. This tells held, not newly pressed, so callers
// need their own debounce.
bool Held(int code) { return (g_directInput.m_keys[code] & 0x80) != 0; }

// Hot keys work with the console open too; each waits to debounce its key.
// False when the frame's update ends here.
bool HandleHotKeys(CGameEngine* engine) {
    if (Held(input::KEY_F6)) RenderToEnvMap(&g_engineCore);
    if (Held(input::KEY_PAUSE)) {
        engine->m_paused = engine->m_paused ? 0 : 1;
        os::SleepMs(250);
    }
    SaveScreenshotOnF5(engine);
    HandleRagdollKey();
    if (Held(input::KEY_ESCAPE)) {
        engine->m_gui.m_chatOpen = 0;
        // Escape does one thing at a time: it first stops following a character, and a later press
        // opens the menu. Returning false ends FrameUpdate before m_lastUpdateTime moves, so the
        // next frame factor covers this time as well.
        if (StopFollowingCharacter(engine)) {
            os::SleepMs(190);
            return false;
        }
        if (!engine->m_gui.m_menuActive && !engine->m_gameOver) {
            engine->m_gui.m_spectatorOverlay = 0;
            robotChoiceActive = 0;
            OpenMenuWindow(&engine->m_gui, MENU_WINDOW_MENU, -1, -1);
            os::SleepMs(190);
        }
    }
    if (Held(input::KEY_F3)) OpenWindowList(&engine->m_gui);
    if (Held(input::KEY_F2)) {
        // Goes the way of the console's remote-console command.
        ConsoleExecute(&engine->m_console, "rcon " SERVER_DEBUG_OUTPUT_COMMAND, 0);
        os::SleepMs(100);
    }
    if (Held(input::KEY_GRAVE)) {
        double now = Now(engine);
        // This key is debounced by a time stamp instead of a sleep, so holding it does not stall
        // the frame.
        if (now - ConsoleToggleTime >= CONSOLE_TOGGLE_DEBOUNCE_MS) {
            engine->m_console.Open();
            ConsoleToggleTime = now;
        }
    }
    return true;
}

// The 3D scene: the frame's values for it, the warm-up steps it always takes,
// the effect switches and, while the scene effect exists, the scene itself.
void RenderSceneFrame(CGameEngine* engine, gfx::Device* device) {
    FillSceneInputs(engine);
    AdvanceSceneWarmUp(engine->m_gui.m_menuActive, ConsoleVariables[GV_RENDERING_SAFE_MODE].value != 0.0f,
                       DayLightFactor);
    // The menu scene shows the world's clock at 07:45 with a grey ambient light.
    if (engine->m_gui.m_menuActive) {
        g_world.m_clock.gameHour = SPAWN_START_HOUR;
        g_world.m_clock.gameMinute = SPAWN_START_MINUTE;
    }
    CHDR::SetEffectSwitches();
    if (g_hdr.effect) CHDR::Render(device);
    TakeSceneTimings(engine);
}

}  // namespace

FrameServices g_frameServices{};

// The initialiser is positional, so its entries must stay in the order of the fields in
// FrameServices. Several neighbours share a signature, and swapping them would still compile.
void ResetFrameServices() {
    g_frameServices =
        FrameServices{MasterClient::Update, RobotAITick, AudioUpdate,         ClientReceiveStep,      UpdateGUIStep,
                      PhysicsStep,          WorldTick,   UpdateParticlesStep, UpdateRenderGroupsStep, SampleMemoryStep};
}

namespace {
// The constructor runs during static initialisation and fills the table before main starts. It
// stands after g_frameServices, as objects in one source file are initialised in order.
struct FrameServicesSetUp {
    FrameServicesSetUp() { ResetFrameServices(); }
} SetUpFrameServices;
}  // namespace

void SaveScreenshotOnF5(CGameEngine* engine) {
    if (!Held(input::KEY_F5)) return;
    char path[64];
    std::snprintf(path, sizeof(path), "data\\screenshots\\BX_screenshot%d.bmp", NextScreenshotNumber());
    ConsolePrint(&engine->m_console, "CGameEngine::[ Writing Screenshot '%s' ]", path);
    g_direct3d.SaveBackBuffer(path);
    // A real pause, so a held key takes one picture; the world's clock (the
    // virtual one of a scripted run) does not move for it.
    os::SystemClock().Sleep(100);
}

// For example, 50 ms gives a factor of about 1.5.
double FrameFactorFor(double elapsedMs) { return elapsedMs / FRAME_FACTOR_MS; }

// Closes a counting window at the first call a second or more after the last one. The smoothed
// rate starts from the first count, then keeps nine tenths of itself: 60 followed by a count of 30
// becomes 57.
void UpdateFrameRateCounter(CGameEngine* engine) {
    double now = Now(engine);
    if (now - engine->m_lastSecondTime < 1000.0) return;
    engine->m_fps = engine->m_presentedFrames;
    engine->m_passesPerSecond = engine->m_frameCount;
    engine->m_presentedFrames = 0;
    engine->m_frameCount = 0;
    engine->m_lastSecondTime = now;
    engine->m_smoothedFps = engine->m_smoothedFps == 0
                                ? engine->m_fps
                                : static_cast<int32_t>(engine->m_smoothedFps * 0.9 + engine->m_fps * 0.1);
}

// The animation time follows the frame factor, but the pulse moves a fixed step per call. Passing
// the wrap drops the remainder: 31.5 plus 1.0 becomes 0, not 0.5.
void AdvanceAnimation(CGameEngine* engine) {
    engine->m_animTime += static_cast<float>(engine->m_frameFactor);
    if (engine->m_animTime >= ANIM_TIME_WRAP) engine->m_animTime = 0.0f;
    engine->m_pulse += engine->m_pulseDirection == 0 ? PULSE_STEP : -PULSE_STEP;
    if (engine->m_pulse >= PULSE_LIMIT) engine->m_pulseDirection = 1;
    if (engine->m_pulse <= -PULSE_LIMIT) engine->m_pulseDirection = 0;
}

void EngineFrame(CGameEngine* engine) {
    const FrameServices& s = g_frameServices;
    UpdateFrameRateCounter(engine);
    double t0 = Now(engine);
    if (s.sampleMemory) s.sampleMemory();
    engine->m_frameTime = Now(engine);
    ++engine->m_frameCount;
    FrameUpdate(engine);
    // The update can take the engine out of the game state, and then neither the services nor the
    // drawing run.
    if (engine->m_state != ENGINE_STATE_GAME) return;

    if (s.masterClientUpdate) s.masterClientUpdate();
    if (s.robotAITick) s.robotAITick();
    if (s.audioUpdate) s.audioUpdate();
    // Pausing stops network receiving, the GUI, the simulation and the animation, while the calls
    // above and the drawing go on. The menu stops only physics, world and particles, so the
    // connection and the GUI stay live behind it.
    if (!engine->m_paused) {
        if (s.clientReceive) s.clientReceive();
        if (s.updateGUI) s.updateGUI();
        if (!engine->m_gui.m_menuActive) {
            if (s.physicsStep) s.physicsStep();
            if (s.worldTick) s.worldTick();
            if (s.updateParticles) s.updateParticles(engine->m_frameFactor);
        }
        AdvanceAnimation(engine);
    }
    if (!engine->m_basementLoaded && !engine->m_gui.m_menuActive && s.updateRenderGroups) s.updateRenderGroups();
    engine->m_timing.live[TIMING_ENGINE_UPDATE] = Now(engine) - t0;
    FrameRender(engine);
}

void FrameUpdate(CGameEngine* engine) {
    g_directInput.PollKeyboard();
    g_directInput.PollMouse();
    g_directInput.PollGamepads();
    g_windowsInterface.ShowSystemCursor(true);

    // g_zoom is cleared on each pass, so it has to be set again every frame to hold the scan
    // lines. Otherwise they fade by 0.05 per unit of frame factor, from 0.75 in about 13 units,
    // and snap to zero at 0.1. The factor used here is still the previous update's.
    if (!g_zoom) {
        ScanLineIntensity -= static_cast<float>(engine->m_frameFactor) * 0.05f;
        if (ScanLineIntensity <= 0.1f) ScanLineIntensity = 0.0f;
    }
    g_zoom = 0;

    if (!HandleHotKeys(engine)) return;

    double now = Now(engine);
    engine->m_frameFactor = FrameFactorFor(now - engine->m_lastUpdateTime);
    engine->m_lastUpdateTime = now;
    PickGroundAtScreenCentre();
    // The clock has already moved on above, so closing the console does not produce one huge frame
    // factor.
    if (engine->m_console.IsOpen()) return;

    engine->m_gui.m_scoreboard = Held(input::KEY_TAB) && !engine->m_gui.m_menuActive ? 1 : 0;
    HandleChatKeys(engine);
    // An open request holds back the player controls until Return accepts it, which sets the
    // screen fade to full. The rest of EngineFrame still runs meanwhile.
    if (engine->m_gui.m_basementRequest && !engine->m_gui.m_menuActive) {
        if (Held(input::KEY_RETURN)) {
            ScreenFade = 1.0f;
            engine->m_gui.m_basementRequest = 0;
            os::SleepMs(100);
        }
        return;
    }
    UpdateControls(engine);
}

void FrameRender(CGameEngine* engine) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) {
        WriteLog("CGameEngine::[***Direct3D Device is corrupt!***]");
        return;
    }
    double t0 = Now(engine);
    device->BeginScene();
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    // Stays set exactly between BeginScene and EndScene, so other code can tell whether a scene is
    // open.
    engine->m_sceneBegun = 1;
    UpdateFrameClock();
    UpdateFollowCamera(engine);
    RenderSceneFrame(engine, device);

    double t1 = Now(engine);
    // Later draws cover earlier ones: the HUD goes over the scene, the fade over the HUD, then the
    // overlays, and the console on top. Free look hides only the HUD.
    if (ConsoleVariables[GV_FREELOOK].value != 1.0f) RenderHUD(&engine->m_gui);
    DrawScreenFade(engine, t1);
    DrawFrameOverlays(engine);
    engine->m_console.Draw();

    engine->m_timing.live[TIMING_GUI_RENDER] = Now(engine) - t1;
    device->EndScene();
    engine->m_sceneBegun = 0;
    // A lost device is reset here, and the frame is left out of the presented count and the timing
    // sample because it never reached the screen.
    if (device->Present() == gfx::kDeviceLost) {
        g_direct3d.ResetDevice(0);
        return;
    }
    ++engine->m_presentedFrames;
    engine->m_timing.live[TIMING_ENGINE_RENDER] = Now(engine) - t0;
    SampleFrameTiming(engine);
}
