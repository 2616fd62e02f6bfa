// The vehicle camera: while the player's gangster sits in a vehicle the camera
// rides behind and above it, looking along its heading, and blends in from
// where it was when he got in.
#pragma once

class CGameEngine;
struct CVehicle;

constexpr float VEHICLE_CAMERA_BACK = 7.0f;
constexpr float VEHICLE_CAMERA_RAISE = 2.5f;
constexpr float VEHICLE_CAMERA_TARGET_HEIGHT = 1.5f;
constexpr float VEHICLE_CAMERA_TURN_FOLLOW = 0.1f;  // share of the heading taken each frame

// The vehicle the player's gangster sits in: online the server's seat table for
// this client's slot, offline the steered gangster's own; null when none.
const CVehicle* PlayerVehicle();
// Places the camera behind the player's vehicle (engine convention: position
// negated, angles in degrees) and updates the view; false, with nothing
// changed, when the player sits in no vehicle.
bool PlaceVehicleCamera(CGameEngine* engine);
