// The spectator camera: mouse look, free-look flying or chasing the followed
// robot, the sub-mode and target keys, and the view they give.
#include <cmath>

#include "base/console.h"
#include "base/log.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/hud_spectator.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/robot_weapons.h"

namespace {

double Now(const CGameEngine* engine) { return engine->m_pTimer ? engine->m_pTimer->GetTime() : 0.0; }

bool Held(int code) { return (g_directInput.m_keys[code] & 0x80) != 0; }

// Mouse look of the spectator, once per frame, with the cursor kept at the
// screen's centre.
void SpectatorMouseLook(CGameEngine* engine) {
    g_windowsInterface.ShowSystemCursor(false);
    // The cursor is centred only while a device exists and is not lost. A resolution index outside
    // the table falls back to its first row.
    if (g_direct3d.m_device && g_direct3d.m_device->TestCooperativeLevel() != gfx::kDeviceLost) {
        const ResolutionRow& row =
            g_resolutions[engine->m_resIndex >= 0 && engine->m_resIndex < RESOLUTION_ROW_COUNT ? engine->m_resIndex
                                                                                               : 0];
        g_directInput.SetCursorPosition(row.width / 2, row.height / 2);
    }
    engine->m_camAngles[1] -= float(g_directInput.m_mouse.x) * SPECTATOR_MOUSE_LOOK;
    float& pitch = engine->m_camAngles[0];
    pitch -= float(g_directInput.m_mouse.y) * SPECTATOR_MOUSE_LOOK;
    // Tighter than the limit in UpdateCameraView, which therefore never cuts in on the free-look
    // path.
    if (pitch < -SPECTATOR_PITCH_LIMIT) pitch = -SPECTATOR_PITCH_LIMIT;
    if (pitch > SPECTATOR_PITCH_LIMIT) pitch = SPECTATOR_PITCH_LIMIT;
}

// Space, the right and the left mouse button; false when the frame ends here.
bool SpectatorKeys(CGameEngine* engine) {
    const double now = Now(engine);
    SpectatorState& s = g_spectator;
    if (Held(input::KEY_SPACE) && now - s.lastModeChange >= SPECTATOR_MODE_WAIT_MS) {
        // Taken before a target is looked for, so a failed attempt also waits and the error is not
        // printed every frame while Space is held.
        s.lastModeChange = now;
        if (s.subMode == SPECTATOR_FREE_LOOK) {
            s.subMode = SPECTATOR_FOLLOW;
            // Following needs a target. Without one the mode drops back to free look, and false
            // tells SelectSpectatorTarget to skip the view update for this frame.
            s.target = FirstSpectatorTarget();
            if (s.target < 0) {
                ConsolePrint(&engine->m_console, "ERROR: Unable to find valid target to spectate!");
                s.subMode = SPECTATOR_FREE_LOOK;
                s.target = 0;
                return false;
            }
            WriteLog("CGameEngine::[Spectator camera: following robot %d]", s.target);
        } else {
            s.subMode = SPECTATOR_FREE_LOOK;
            WriteLog("CGameEngine::[Spectator camera: free look]");
        }
    }
    if (s.subMode != SPECTATOR_FOLLOW || now - s.lastTargetChange < SPECTATOR_TARGET_WAIT_MS) return true;
    // Button 1 steps forward and button 0 back; button 1 wins when both are down.
    const int step = g_directInput.IsMouseButtonDown(1) ? 1 : g_directInput.IsMouseButtonDown(0) ? -1 : 0;
    if (step != 0) {
        const int32_t next = CycleSpectatorTarget(s.target, step);
        // A negative result or the same robot changes nothing, yet the wait below still restarts.
        if (next >= 0 && next != s.target) {
            s.target = next;
            WriteLog("CGameEngine::[Spectator camera: following robot %d]", s.target);
        }
        s.lastTargetChange = now;
    }
    return true;
}

}  // namespace

void UpdateSpectatorView(CGameEngine* engine) { UpdateCameraView(engine); }

// The camera moves before the keys are read, so a new sub-mode or target shows from the next
// frame. In follow mode PlaceChaseCamera overwrites the angles the mouse look has just changed. An
// open chat stops flying, following and the keys, but not the mouse look.
void SelectSpectatorTarget(CGameEngine* engine) {
    CGUI& gui = engine->m_gui;
    if (gui.m_openCount >= 1 || robotChoiceActive == 1)
        g_windowsInterface.ShowSystemCursor(true);
    else
        SpectatorMouseLook(engine);
    if (gui.m_openCount == 0 && !gui.m_chatOpen && robotChoiceActive == 0) {
        if (g_spectator.subMode == SPECTATOR_FOLLOW)
            UpdateChaseCamera(engine, g_spectator.target);
        else
            UpdateFreeCameraKeys(engine, g_directInput.m_keys);
        if (!SpectatorKeys(engine)) return;
    }
    UpdateSpectatorView(engine);
}

void UpdateChaseCamera(CGameEngine* engine, int32_t robot) {
    // An invalid target leaves the camera where it is.
    if (!SpectatorTargetValid(robot)) return;
    const CRobot& r = g_world.m_robots[robot];
    // The lead grows with the gun's height over the robot; the gun view looks
    // from the muzzle itself.
    Vec3 muzzle{};
    GetRobotMuzzle(r, &muzzle, nullptr);
    // While spectating, the same button picks the next target, so it must not open the gun view as
    // well.
    const bool gunView = SpectatorMode == 0 && g_directInput.IsMouseButtonDown(1);
    if (gunView) {
        PlaceChaseCamera(engine, r, 0.925f, 1.0f, muzzle);
    } else {
        // At distance 5 with the muzzle 1 above the robot the lead is (0.25 + 0.1) * 2 = 0.7.
        const float lead = (ChaseDistance / 100.0f * 5.0f + 0.1f) * (muzzle.y + 1.0f);
        PlaceChaseCamera(engine, r, lead, ChaseDistance);
    }
}
