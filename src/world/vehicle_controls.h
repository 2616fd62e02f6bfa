// A player's keys on the gangster that player steers: on foot the movement
// keys walk it (running with shift) relative to the player's view; at the
// wheel (seat 0) they drive the vehicle; the fire button fires the item in
// hand on foot and in every seat.
#pragma once

#include <cstdint>

struct CActor;
struct CVehicle;

// A view yaw of A faces the heading A + 180 degrees: the server's camera yaw
// (A + 90) turned by the quarter turn of the actor's step, so that forward is
// into the player's screen.
constexpr float CONTROL_VIEW_TO_HEADING = 180.0f;
constexpr float DRIVE_TOP_SPEED = 0.18f;  // the traffic's own speed
constexpr float DRIVE_REVERSE_SPEED = -0.06f;
constexpr float DRIVE_ACCELERATION = 0.006f;  // a frame at 30 frames a second
constexpr float DRIVE_BRAKING = 0.012f;       // S while moving forward
constexpr float DRIVE_ROLL_SLOWING = 0.003f;  // no key held
constexpr float DRIVE_TURN_DEGREES = 3.0f;    // a frame at full speed
constexpr float DRIVE_STEP_SCALE = 4.0f;      // speed to units a frame, as the steering model moves

struct ActorControls {
    uint8_t forward, back, left, right;
    uint8_t run;        // shift: running on foot
    uint8_t fire;       // the fire button
    float viewDegrees;  // the player's camera yaw
};

// Applies one frame of a player's controls to that player's gangster (alive);
// returns 1 when the gangster or its vehicle moved.
int32_t ProcessVehicleWeaponControls(CActor* actor, const ActorControls& controls);
// True when ground units may not stand at (x, z): outside the city or on a
// blocked cell of the walkability table.
bool ControlGroundBlocked(float x, float z);
