/*
 * Turns mouse, keyboard and gamepad input into a camera position and angles, then works out what
 * the camera sees. UpdateControls chooses between spectator, free look and the player's robot, in
 * that order of precedence, and the other functions are the steps of those paths. The position in
 * m_camPos is stored negated, so a camera at height 45 has a stored y of -45; m_camAngles holds
 * pitch, yaw and roll in degrees, while the chase angles are radians. On the robot path the camera
 * is placed, then lifted above the ground, then handed to UpdateCameraView, which needs the final
 * position and the ground height found just before.
 */
#include "game/cameras.h"

#include <cmath>

#include "base/console_variables.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/game_engine.h"
#include "game/player_controls.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/gui_input.h"
#include "world/game_world.h"
#include "world/robot_weapons.h"

// Only the value 1 selects the spectator path in UpdateControls, ahead of free look and the robot;
// UpdateChaseCamera allows its gun view only at 0.
uint8_t SpectatorMode = 0;
float ChaseDistance = 5.0f;
float ChaseYaw = 0.0f;
float ChasePitch = 0.0f;
// PlaceChaseCamera adds this to the camera position and then keeps nine tenths of it, so a shake
// of 1 is down to about 0.35 after ten calls.
float CameraShake[3] = {};
// Carried from frame to frame so that the camera gathers speed. It moves nothing by itself: with
// no movement key held the camera stops at once, and what is left here only sets how fast the next
// key press starts.
float FreeCameraSpeed = 0.0f;

namespace {

// Multiplying by this gives radians, dividing by it gives degrees; both are done below.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kHalfPi = 1.57079632679f;
// Degrees turned per unit of mouse movement.
constexpr float kMouseLook = 0.35f;

TerrainHeightFn TerrainHeight = nullptr;

bool Held(const uint8_t* keys, int code) { return (keys[code] & 0x80) != 0; }

float GroundUnder(const CGameEngine* engine) {
    // The terrain works in world coordinates, so the stored x and z are negated back before the
    // call.
    return TerrainHeight ? TerrainHeight(-engine->m_camPos[0], -engine->m_camPos[2]) : 0.0f;
}

void MouseLook(CGameEngine* engine) {
    // The pitch is not limited here; UpdateCameraView does that later in the same frame.
    engine->m_camAngles[1] -= static_cast<float>(g_directInput.m_mouse.x) * kMouseLook;
    engine->m_camAngles[0] -= static_cast<float>(g_directInput.m_mouse.y) * kMouseLook;
}

// The right stick's look rate on one axis: nothing inside the dead zone.
float StickRate(int16_t value) {
    // A value of exactly 5000 already counts and gives about -0.21, so the rate starts with a
    // small jump rather than from zero. Full deflection gives -1.35; the sign is the reverse of
    // the stick's.
    if (value > -PAD_STICK_LOOK && value < PAD_STICK_LOOK) return 0.0f;
    return static_cast<float>(value) / 32767.0f * -1.35f;
}

void ChaseLook(CGameEngine* engine) {
    const input::PadState& pad = g_directInput.m_pads[0].current.pad;
    // A wheel movement of 120 brings the camera 1.68 closer. The D-pad steps below are a fixed 0.2
    // a call, not scaled by the frame factor.
    float distance = ChaseDistance - static_cast<float>(g_directInput.m_mouse.wheel) * 0.014f;
    if (pad.buttons & input::PAD_DPAD_DOWN) distance += 0.2f;
    if (pad.buttons & input::PAD_DPAD_UP) distance -= 0.2f;
    ChaseDistance = ClampChaseDistance(distance);
    float factor = static_cast<float>(engine->m_frameFactor);
    float rateX = StickRate(pad.thumbRX), rateY = StickRate(pad.thumbRY);
    // Mouse movement is already an amount per frame, so only the stick's rate is multiplied by the
    // frame factor.
    ChasePitch -= -static_cast<float>(g_directInput.m_mouse.y) * 0.005f - rateY * factor * 0.05f;
    ChaseYaw -= rateX * factor * 0.05f + static_cast<float>(g_directInput.m_mouse.x) * 0.005f;
    // One correction is enough as long as a single frame turns less than a full circle. It keeps
    // the yaw within one turn either side of zero, so it cannot grow until float precision
    // suffers.
    if (ChaseYaw > kTwoPi) ChaseYaw -= kTwoPi;
    if (ChaseYaw < -kTwoPi) ChaseYaw += kTwoPi;
    // PlaceChaseCamera uses the sine of this angle as height; past a quarter turn the sine would
    // fall again and the camera would sink while the input still raised it.
    if (ChasePitch > kHalfPi) ChasePitch = kHalfPi;
    if (ChasePitch < -kHalfPi) ChasePitch = -kHalfPi;
}

}  // namespace

void SetCameraTerrainHeight(TerrainHeightFn height) { TerrainHeight = height; }

float FreeCameraSpeedFactor(const uint8_t* keys) {
    if (Held(keys, input::KEY_X)) return 0.0889f;
    if (Held(keys, input::KEY_Z)) return 1.6f;
    if (Held(keys, input::KEY_LSHIFT)) return 16.0f;
    return FREE_CAMERA_DEFAULT_FACTOR;
}

// The magnitude is taken because stored heights are negative. At height 45 with the default factor
// the result is (0.75 + 0.15) * 0.228571, about 0.21, so the camera flies faster the higher it is.
float FreeCameraTargetSpeed(float storedY, float factor) { return (std::fabs(storedY) / 60.0f + 0.15f) * factor; }

int32_t CameraCell(float storedCoordinate) {
    // A cell is 8 units wide and world 0 falls in cell 256. A stored -80 is world 80 and gives 256
    // + 10 = 266; a stored -2048 gives 512, which the limit below brings back to 511.
    int32_t cell = static_cast<int32_t>(256.0f - storedCoordinate * 0.125f + 0.5f);
    if (cell < 1) return 0;
    if (cell > CAMERA_GRID_CELLS - 2) return CAMERA_GRID_CELLS - 1;
    return cell;
}

float ClampChaseDistance(float distance) {
    if (distance < CHASE_DISTANCE_MIN) return CHASE_DISTANCE_MIN;
    if (distance > CHASE_DISTANCE_MAX) return CHASE_DISTANCE_MAX;
    return distance;
}

// Both axes are shifted by 90 degrees, so at yaw 0 and pitch 0 a distance of 1 lowers stored z by
// 1, which is one unit forward along world z. Pitch changes only the height: the ground part of
// the step stays the full distance however steep the view. The previous position is the one before
// the latest call, so two keys in one frame overwrite it twice.
void CameraFromYawPitch(CGameEngine* engine, float distance) {
    for (int i = 0; i < 3; ++i) engine->m_camPrevPos[i] = engine->m_camPos[i];
    double yaw = (engine->m_camAngles[1] - 90.0) * kDegrees;
    double pitch = (engine->m_camAngles[0] * 1.3 + 90.0) * kDegrees;
    engine->m_camPos[0] += static_cast<float>(std::cos(yaw) * distance);
    engine->m_camPos[1] += static_cast<float>(std::cos(pitch) * distance);
    engine->m_camPos[2] += static_cast<float>(std::sin(yaw) * distance);
}

void UpdateFreeCameraKeys(CGameEngine* engine, const uint8_t* keys) {
    float target = FreeCameraTargetSpeed(engine->m_camPos[1], FreeCameraSpeedFactor(keys));
    // Moves 2 percent of the way to the target on each call, so a change of speed key or height is
    // felt gradually.
    FreeCameraSpeed = FreeCameraSpeed * 0.98f + target * 0.02f;
    bool w = Held(keys, input::KEY_W), s = Held(keys, input::KEY_S);
    bool a = Held(keys, input::KEY_A), d = Held(keys, input::KEY_D);
    float factor = static_cast<float>(engine->m_frameFactor);
    if (!w && !s && !a && !d) {
        FreeCameraSpeed -= factor * 0.5f;
        if (FreeCameraSpeed < 0.0f) FreeCameraSpeed = 0.0f;
    }
    if (Held(keys, input::KEY_R)) {
        // Returns to the world origin; the angles stay as they are.
        for (float& c : engine->m_camPos) c = 0.0f;
    }
    float step = factor * FreeCameraSpeed;
    if (w) CameraFromYawPitch(engine, step);
    if (s) CameraFromYawPitch(engine, -step);
    // Sideways movement borrows CameraFromYawPitch: the yaw is turned a quarter circle, the pitch
    // zeroed so the height does not change, and both are put back afterwards. At yaw 0, A steps
    // backwards along -90 degrees, which raises stored x and so moves the camera towards lower
    // world x. Opposite keys cancel out.
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? a : d)) continue;
        float turn = side == 0 ? -90.0f : 90.0f;
        float pitch = engine->m_camAngles[0];
        engine->m_camAngles[1] += turn;
        engine->m_camAngles[0] = 0.0f;
        CameraFromYawPitch(engine, -step);
        engine->m_camAngles[1] -= turn;
        engine->m_camAngles[0] = pitch;
    }
}

void PlaceChaseCamera(CGameEngine* engine, const CRobot& robot, float lead, float distance, const Vec3& offset) {
    float p[3], c[3];
    const Vec3& at = robot.m_vPosition;
    const float position[3] = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    const float facing[3] = {robot.m_vForward.x, robot.m_vForward.y, robot.m_vForward.z};
    // The point looked at, in stored form: the negative of position plus offset plus lead times
    // the facing.
    for (int i = 0; i < 3; ++i) p[i] = -position[i] - facing[i] * lead;
    // The horizontal reach is twice the distance and does not shrink with pitch. At distance 5 and
    // pitch 0 the camera stands 10 units away and level with the point; at the highest pitch it is
    // still 10 away and 5 up.
    const float away[3] = {std::cos(ChaseYaw) * 2.0f * distance, std::sin(ChasePitch) * distance,
                           std::sin(ChaseYaw) * 2.0f * distance};
    for (int i = 0; i < 3; ++i) {
        // Subtracting in stored form puts the camera at the point plus `away` in the world. The
        // shake moves only the camera, and the angles are computed after it, so the view stays
        // aimed at the point.
        c[i] = p[i] - away[i] + CameraShake[i];
        CameraShake[i] *= 0.9f;
    }
    double horizontal = std::sqrt(double(p[0] - c[0]) * (p[0] - c[0]) + double(p[2] - c[2]) * (p[2] - c[2]));
    // Negative looks down. With the camera 10 away and 5 above, atan2(10, -5) is about 116.6
    // degrees and the pitch comes out at about -26.6, well inside the limit in UpdateCameraView.
    engine->m_camAngles[0] = static_cast<float>(-(std::atan2(horizontal, -(p[1] - c[1])) / kDegrees - 90.0));
    engine->m_camAngles[1] = static_cast<float>(std::atan2(p[2] - c[2], p[0] - c[0]) / kDegrees - 90.0 + 180.0);
    engine->m_camAngles[2] = 0.0f;
    for (int i = 0; i < 3; ++i) engine->m_camPos[i] = c[i];
}

void KeepSpectatorInBounds(CGameEngine* engine) {
    engine->m_groundUnderCamera = GroundUnder(engine);
    float floor = std::fmax(engine->m_groundUnderCamera, CAMERA_MIN_HEIGHT);
    float height = -engine->m_camPos[1];
    if (height < floor + CAMERA_GROUND_CLEARANCE) height = floor + CAMERA_GROUND_CLEARANCE;
    // Applied after the ground test, so the ceiling wins where terrain rises above 999.7.
    if (height > SPECTATOR_MAX_HEIGHT) height = SPECTATOR_MAX_HEIGHT;
    engine->m_camPos[1] = -height;
    for (int axis : {0, 2}) {
        if (engine->m_camPos[axis] < -SPECTATOR_EXTENT) engine->m_camPos[axis] = -SPECTATOR_EXTENT;
        if (engine->m_camPos[axis] > SPECTATOR_EXTENT) engine->m_camPos[axis] = SPECTATOR_EXTENT;
    }
}

void KeepChaseCameraAboveGround(CGameEngine* engine) {
    // Stored as well as used: UpdateCameraView reads it for the depth of the view wedge, so this
    // has to run first.
    engine->m_groundUnderCamera = GroundUnder(engine);
    float floor = std::fmax(engine->m_groundUnderCamera, CAMERA_MIN_HEIGHT) + CAMERA_GROUND_CLEARANCE;
    if (-engine->m_camPos[1] < floor) engine->m_camPos[1] = -floor;
}

void UpdateCameraView(CGameEngine* engine) {
    engine->m_prevCamCell[0] = engine->m_camCell[0];
    engine->m_prevCamCell[1] = engine->m_camCell[1];
    engine->m_camCell[0] = CameraCell(engine->m_camPos[0]);
    engine->m_camCell[1] = CameraCell(engine->m_camPos[2]);
    // A reference, so the limit changes the engine's own angle and the view matrix below is built
    // from the limited value.
    float& pitch = engine->m_camAngles[0];
    if (pitch < -CAMERA_PITCH_LIMIT) pitch = -CAMERA_PITCH_LIMIT;
    if (pitch > CAMERA_PITCH_LIMIT) pitch = CAMERA_PITCH_LIMIT;

    float halfWidth = ConsoleVariables[GV_VIEWDISTANCE].value * 8.0f;
    // With a negated height the sum is the height above the ground with its sign reversed. At 100
    // above ground the depth is -(3 + 3) * 8 = -48.
    float depth = -(std::fabs(engine->m_camPos[1] + engine->m_groundUnderCamera) * 0.03f + 3.0f) * 8.0f;
    double yaw = engine->m_camAngles[1] * kDegrees;
    float c = static_cast<float>(std::cos(yaw)), s = static_cast<float>(std::sin(yaw));
    // Relative to the camera, not world positions: the tip is the camera itself, and the loop
    // below only turns the corners by the yaw.
    const float corners[3][2] = {{0.0f, 0.0f}, {-1.3f * halfWidth, depth}, {1.3f * halfWidth, depth}};
    for (int i = 0; i < 3; ++i) {
        engine->m_viewWedge[i][0] = corners[i][0] * c - corners[i][1] * s;
        engine->m_viewWedge[i][1] = corners[i][0] * s + corners[i][1] * c;
    }

    // The planes face the way the camera looks: the view matrix's third column,
    // so whatever the planes call "in front" is what the picture shows.
    const gfx::Matrix view = CameraViewMatrix(engine->m_camPos, engine->m_camAngles);
    double dir[3] = {view.m[0][2], view.m[1][2], view.m[2][2]};
    double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (double& v : dir) v = length < 0.000001 ? 0.0 : v / length;
    const float eye[3] = {-engine->m_camPos[0], -engine->m_camPos[1], -engine->m_camPos[2]};
    // Two parallel planes facing along the view, the first through the eye and the second 5 units
    // ahead. The fourth number is minus the plane's distance along the direction, so a point in
    // front gives a positive result; with the eye at the origin the two values are 0 and -5.
    for (int plane = 0; plane < 2; ++plane) {
        float offset = plane == 0 ? 0.0f : 5.0f;
        double dist = 0.0;
        for (int i = 0; i < 3; ++i) {
            engine->m_viewPlanes[plane][i] = static_cast<float>(dir[i]);
            dist += dir[i] * (eye[i] + dir[i] * offset);
        }
        engine->m_viewPlanes[plane][3] = static_cast<float>(-dist);
    }
}

void UpdateControls(CGameEngine* engine) {
    if (ConsoleVariables[GV_FREELOOK].value == 1.0f || SpectatorMode == 1) {
        // Lets go of the robot. After either mode ends the index stays out of range, and the
        // branch for no robot below runs until something sets it again.
        PlayerRobotIndex = -1;
        if (SpectatorMode == 1) {
            // The chase zoom and angles; the camera's own mouse look runs once, in
            // SelectSpectatorTarget.
            if (engine->m_gui.m_openCount == 0 && !engine->m_gui.m_spectatorOverlay) ChaseLook(engine);
            SelectSpectatorTarget(engine);
            UpdateGUIInput(&engine->m_gui);
            KeepSpectatorInBounds(engine);
            return;
        }
        MouseLook(engine);
        UpdateFreeCameraKeys(engine, g_directInput.m_keys);
        UpdateCameraView(engine);
        return;
    }
    if (PlayerRobotIndex < 0 || PlayerRobotIndex >= WORLD_ROBOT_COUNT) {
        g_windowsInterface.ShowSystemCursor(true);
        UpdateGUIInput(&engine->m_gui);
        return;
    }
    // An open menu stops looking around and driving, but the camera is still placed below and
    // keeps following the robot.
    if (engine->m_gui.m_menuActive || engine->m_gui.m_openCount > 0) {
        g_windowsInterface.ShowSystemCursor(true);
        UpdateGUIInput(&engine->m_gui);
    } else {
        g_windowsInterface.ShowSystemCursor(false);
        ChaseLook(engine);
        DriveControlledRobot(engine);
    }
    // Tested again because the input calls above run after the first test, and the index is about
    // to address the robot pool.
    if (PlayerRobotIndex >= 0 && PlayerRobotIndex < WORLD_ROBOT_COUNT) {
        const CRobot& robot = g_world.m_robots[PlayerRobotIndex];
        // A live robot's gun view looks from just behind the muzzle.
        if (robot.m_bInUse && (g_directInput.IsMouseButtonDown(MOUSE_GUN_VIEW) || g_zoom)) {
            Vec3 muzzle{};
            GetRobotMuzzle(robot, &muzzle, nullptr);
            PlaceChaseCamera(engine, robot, 0.925f, 1.0f, muzzle);
        } else {
            // The point looked at moves further ahead as the camera backs off: 2.35 at distance 5,
            // 9.6 at distance 150.
            PlaceChaseCamera(engine, robot, ChaseDistance / 100.0f * 5.0f + 2.1f, ChaseDistance);
        }
    }
    KeepChaseCameraAboveGround(engine);
    UpdateCameraView(engine);
}
