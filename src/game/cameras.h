// Player controls and cameras: the free-look camera, the spectator camera, the
// robot's chase camera, and the camera's grid cell and view wedge.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "platform/gfx/math.h"

class CGameEngine;
class CAnimatedActor;
struct CRobot;

constexpr int16_t PAD_STICK_LOOK = 5000;  // right stick beyond this turns the chase camera

constexpr float CHASE_DISTANCE_MIN = 2.5f;
constexpr float CHASE_DISTANCE_MAX = 150.0f;
constexpr float CAMERA_PITCH_LIMIT = 65.0f;
constexpr float CAMERA_MIN_HEIGHT = 45.0f;
constexpr float CAMERA_GROUND_CLEARANCE = 0.3f;
constexpr float SPECTATOR_MAX_HEIGHT = 1000.0f;
constexpr float SPECTATOR_EXTENT = 2048.0f;
constexpr int CAMERA_GRID_CELLS = 512;
constexpr float FREE_CAMERA_DEFAULT_FACTOR = 0.228571f;

extern uint8_t SpectatorMode;
extern float ChaseDistance;
extern float ChaseYaw;
extern float ChasePitch;
extern float CameraShake[3];
extern float FreeCameraSpeed;

// Terrain height under a world point; the terrain sets it once it is loaded
// (flat ground at height 0 until then).
using TerrainHeightFn = float (*)(float x, float z);
void SetCameraTerrainHeight(TerrainHeightFn height);

// The speed factor of the held keys: X over Z over Left Shift, else the default.
float FreeCameraSpeedFactor(const uint8_t* keys);
// The speed the free camera eases towards at the given stored camera height.
float FreeCameraTargetSpeed(float storedY, float factor);
// The grid cell (0..511) of a stored (negated) camera coordinate.
int32_t CameraCell(float storedCoordinate);
// Limits the chase distance to 2.5 .. 150.
float ClampChaseDistance(float distance);

// Moves the stored camera position by `distance` along the view.
void CameraFromYawPitch(CGameEngine* engine, float distance);
void UpdateFreeCameraKeys(CGameEngine* engine, const uint8_t* keys);
// Keeps the spectator camera above the ground (at least 45.3) and below 1000,
// and within -2048 .. 2048 in x and z.
void KeepSpectatorInBounds(CGameEngine* engine);
// Places the camera behind a robot, looking at the point `lead` ahead of it
// (raised by `offset` from its position) from `distance` away at the chase
// angles, plus the decaying camera shake.
void PlaceChaseCamera(CGameEngine* engine, const CRobot& robot, float lead, float distance,
                      const Vec3& offset = Vec3{});
// Raises a chase camera to 0.3 above the larger of the ground and 45; no upper limit.
void KeepChaseCameraAboveGround(CGameEngine* engine);
void UpdateCameraView(CGameEngine* engine);
// The control part of the frame: picks free look, spectator or the robot mode.
void UpdateControls(CGameEngine* engine);

// The spectator camera, run by the spectator mode every frame after the mouse
// has been read: mouse look (pitch within -50 .. 50) while no window is open and
// the robot-choice screen is not shown; free-look flies with the keys, follow
// chases the followed robot; Space toggles the two (300 ms apart), the right
// and left mouse buttons cycle the target (100 ms apart); then the view.
void SelectSpectatorTarget(CGameEngine* engine);
// The camera fields applied to the view (cell, pitch limit, wedge and planes).
void UpdateSpectatorView(CGameEngine* engine);
// The chase camera behind a spectated robot; an index outside the pool is ignored.
void UpdateChaseCamera(CGameEngine* engine, int32_t robot);

// Follow camera: behind the character CameraFollowIndex names (models'
// animated characters), at FollowDistance, turned by the mouse offsets.
constexpr float FOLLOW_BLEND_STEP = 0.033f;
constexpr float FOLLOW_EYE_HEIGHT = 2.55f;
extern float FollowDistance;
extern float FollowYawOffset;     // radians, from the mouse
extern float FollowPitchOffset;   // radians, from the mouse
extern float FollowDirection[3];  // the smoothed facing the camera trails
extern float FollowBlend;         // 1 = no blend in progress
extern float FollowBlendStart[3];
extern float StoredCameraPosition[3];  // where the camera was before following began
extern float StoredCameraAngles[3];
extern float LastCameraPosition[3];

constexpr float SHOULDER_EYE_HEIGHT = 2.65f;
constexpr float SHOULDER_CROUCH_DROP = 0.75f;
constexpr float SHOULDER_BACK = 2.45f;
constexpr float SHOULDER_SIDE = 0.75f;
constexpr float SHOULDER_TURN_DEGREES = 10.0f;
constexpr float SHOULDER_LOOK_SCALE = 0.8f;

// Places the camera at a followed character: stored (negated) position and
// angles. With its shoulder camera off, behind it at FollowDistance trailing
// its smoothed facing (one unit lower while it crouches); with it on, over its
// right shoulder looking the way it faces, turned 10 degrees, pitched by its look.
void PlaceFollowCamera(const CAnimatedActor& character, float outPosition[3], float outAngles[3]);
// Keeps the camera where it is as the place to return to after following.
void StoreCameraDefaults(CGameEngine* engine);
// The camera back at the stored place.
void RestoreCameraDefaults(CGameEngine* engine);
// Escape while the camera follows a character: back to the stored camera at
// height 10 with a fade from black; false when no character is followed.
bool StopFollowingCharacter(CGameEngine* engine);

// The view matrix of a stored (negated) camera position and pitch, yaw, roll in
// degrees: translation by the position, then yaw about y, roll about z, pitch about x.
gfx::Matrix CameraViewMatrix(const float storedPosition[3], const float angles[3]);
// Every frame before the scene: blends the camera from a stored start, builds
// the view matrix from the camera fields, sets it as the device's view
// transform and eases the zoom value.
void UpdateFollowCamera(CGameEngine* engine);
// Starts a blend of about 30 frames from the camera's current position.
void StartCameraTransition(CGameEngine* engine);
// The camera jumps above a world point chosen in a menu.
void SetMenuCameraPosition(CGameEngine* engine, float x, float y, float z);
