#include "game/player_controls.h"

#include <cmath>
#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "net/client.h"
#include "physics/havok.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"
#include "ui/gui.h"
#include "ui/gui_input.h"
#include "world/game_world.h"
#include "world/robot_smoke.h"
#include "world/robot_weapons.h"

uint8_t RobotReverse = 0;

namespace {

double LastLightsToggle = -1.0e9;

bool Held(int code) { return (g_directInput.m_keys[code] & 0x80) != 0; }

// A robot-switch key ([ or ]): it switches once when pressed and again every
// ROBOT_SWITCH_WAIT_MS of engine time while held, without holding up the frame.
struct RobotSwitchKey {
    bool wasHeld;
    double lastSwitch;
};
RobotSwitchKey PreviousRobotKey{}, NextRobotKey{};

bool RobotSwitchDue(RobotSwitchKey* key, bool held, double now) {
    const bool due = held && (!key->wasHeld || now - key->lastSwitch >= ROBOT_SWITCH_WAIT_MS);
    key->wasHeld = held;
    if (due) key->lastSwitch = now;
    return due;
}

constexpr float DEGREES_PER_RADIAN = 57.2957795f;

void StartChat(CGameEngine* engine, uint8_t team) {
    engine->m_gui.m_chatOpen = 1;
    engine->m_gui.m_chatTeam = team;
    std::memset(engine->m_gui.m_chatBuffer, 0, sizeof(engine->m_gui.m_chatBuffer));
    os::SleepMs(CHAT_KEY_WAIT_MS);
}

// The weapons turn with the view unless the middle button holds them: the first
// angle set always, the second (the gun's) while the gun view is held with the
// right button or E.
void AimWithTheView(CRobot* robot) {
    if (g_directInput.IsMouseButtonDown(MOUSE_HOLD_AIM)) return;
    auto follow = [robot](RobotPartSlot& part) {
        part.m_fPitch = ChasePitch * 0.5f * DEGREES_PER_RADIAN + robot->m_vRotation.x;
        part.m_fYaw = robot->m_vRotation.y - ChaseYaw * DEGREES_PER_RADIAN;
        part.m_fRoll = 0.0f;
    };
    follow(robot->m_Parts[ROBOT_SLOT_CHASSIS]);
    if (g_directInput.IsMouseButtonDown(MOUSE_GUN_VIEW) || Held(input::KEY_E))
        follow(robot->m_Parts[ROBOT_SLOT_WEAPON]);
}

// Throttle, steering, handbrake, lights, smoke, fire and aim of a live robot.
void ReadDrivingKeys(CGameEngine* engine, CRobot* robot) {
    const input::PadState& pad = g_directInput.m_pads[0].current.pad;
    robot->m_fThrottle = Held(input::KEY_W) || pad.thumbLY >= PAD_STICK_DRIVE ? -1.0f : 0.0f;
    // Reverse lasts while S is held; a flag that stayed set would keep the robot
    // backing up once S is let go.
    RobotReverse = 0;
    if (Held(input::KEY_S) || pad.thumbLY <= -PAD_STICK_DRIVE) {
        robot->m_fThrottle = 1.0f;
        if (std::fabs(robot->m_fSpeed) < ROBOT_REVERSE_SPEED) {
            RobotReverse = 1;
            // A slow robot gets a push backwards, against its facing.
            CHavok::ApplyVehicleImpulse(PlayerRobotIndex, -ROBOT_REVERSE_PUSH * robot->m_vForward.x,
                                        -ROBOT_REVERSE_PUSH * robot->m_vForward.y,
                                        -ROBOT_REVERSE_PUSH * robot->m_vForward.z);
        }
    }
    float factor = static_cast<float>(engine->m_frameFactor);
    if (Held(input::KEY_A) || pad.thumbLX <= -PAD_STICK_DRIVE)
        robot->m_fSteering += factor * 0.1f;
    else if (Held(input::KEY_D) || pad.thumbLX >= PAD_STICK_DRIVE)
        robot->m_fSteering -= factor * 0.1f;
    else
        robot->m_fSteering *= 0.9f;
    robot->m_bHandBrake = Held(input::KEY_SPACE) ? 1 : 0;
    // E looks from the gun with the narrow view.
    if (Held(input::KEY_E)) g_zoom = 1;
    if (Held(input::KEY_L)) {
        double now = GetEngineTime(&g_engineCore);
        if (now - LastLightsToggle >= ROBOT_LIGHTS_DEBOUNCE_MS) {
            robot->m_bLightOn = robot->m_bLightOn ? 0 : 1;
            LastLightsToggle = now;
        }
    }
    if (Held(input::KEY_F)) RobotDamageSmoke(robot);
    // Holding fire shoots the gun and, as often as they can go, sends up flares.
    if (g_directInput.IsMouseButtonDown(MOUSE_FIRE) || pad.rightTrigger >= PAD_TRIGGER_FIRE) {
        UsePart(ROBOT_SLOT_WEAPON, robot);
        LaunchFlare(robot);
    }
    AimWithTheView(robot);
}

}  // namespace

void HandleChatKeys(CGameEngine* engine) {
    CGUI& gui = engine->m_gui;
    bool everyone = Held(input::KEY_Y), gang = Held(input::KEY_U);
    if (!everyone && !gang) return;
    if (gui.m_chatOpen || GUITextFieldFocused() || g_client.m_state != CLIENT_STATE_IN_GAME) return;
    if (everyone)
        StartChat(engine, 0);
    else if (SpectatorMode == 0)
        StartChat(engine, 1);
}

void HandleRagdollKey() {
    if (!Held(input::KEY_Q)) return;
    CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    os::SleepMs(RAGDOLL_KEY_WAIT_MS);
}

void DriveControlledRobot(CGameEngine* engine) {
    if (PlayerRobotIndex < 0 || PlayerRobotIndex >= WORLD_ROBOT_COUNT) return;
    CRobot* robot = &g_world.m_robots[PlayerRobotIndex];
    if (engine->m_paused || !robot->m_bInUse) {
        robot->m_fThrottle = 0.0f;
        robot->m_bHandBrake = 0;
    } else {
        ReadDrivingKeys(engine, robot);
    }
    if (robot->m_fSteering < -1.0f) robot->m_fSteering = -1.0f;
    if (robot->m_fSteering > 1.0f) robot->m_fSteering = 1.0f;
    if (ConsoleVariables[GV_DIAG_CONTROLS].value >= 1.0f)
        ConsolePrint(&engine->m_console, "controls %d %f", PlayerRobotIndex, static_cast<double>(robot->m_fSteering));
    if (CHavok::HasVehicle(PlayerRobotIndex))
        CHavok::SetDriverInput(PlayerRobotIndex, robot->m_fSteering, robot->m_fThrottle, robot->m_bHandBrake,
                               RobotReverse);
    int last = RobotCount < WORLD_ROBOT_COUNT ? RobotCount - 1 : WORLD_ROBOT_COUNT - 1;
    const double now = GetEngineTime(&g_engineCore);
    if (RobotSwitchDue(&PreviousRobotKey, Held(input::KEY_LBRACKET), now) && PlayerRobotIndex > 0) --PlayerRobotIndex;
    if (RobotSwitchDue(&NextRobotKey, Held(input::KEY_RBRACKET), now) && PlayerRobotIndex < last) ++PlayerRobotIndex;
}
