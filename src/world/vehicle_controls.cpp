/*
 * Turns the keys one player holds into one frame of movement. ProcessVehicleWeaponControls notes
 * the fire button, then hands an actor without a vehicle to WalkOnFoot and the one in seat 0 to
 * DriveAtTheWheel. Both work out the next x and z, ask ControlGroundBlocked about that point, and
 * write the position only when it is finite and free. Height comes last, because it is read from
 * the terrain at the new point.
 */
#include "world/vehicle_controls.h"

#include <cmath>

#include "city/terrain.h"
#include "city/walkability.h"
#include "world/actor.h"
#include "world/actor_tick.h"
#include "world/game_world.h"
#include "world/path_city.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/world_links.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// The world direction (x, z) of the keys held, relative to a heading in
// radians as the actor's step reads it; (0, 0) without a movement key.
void KeyDirection(const ActorControls& c, float heading, float out[2]) {
    const float ahead = float(c.forward ? 1 : 0) - float(c.back ? 1 : 0);
    const float side = float(c.right ? 1 : 0) - float(c.left ? 1 : 0);
    out[0] = out[1] = 0.0f;
    if (ahead == 0.0f && side == 0.0f) return;
    const float angle = heading - 1.5707964f;  // the actor's step turns back by 90 degrees
    const float fx = std::cos(angle), fz = std::sin(angle);
    // With a heading of pi the angle is pi/2, so forward is (0, 1) and right is (1, 0).
    const float rx = fz, rz = -fx;  // to the right of the forward direction
    float x = fx * ahead + rx * side, z = fz * ahead + rz * side;
    // Forward and right are perpendicular unit vectors, so the length is 1 for one key and about
    // 1.414 for a diagonal. It cannot be 0 after the early return, and dividing by it keeps
    // diagonal walking no faster than straight walking.
    const float length = std::sqrt(x * x + z * z);
    out[0] = x / length;
    out[1] = z / length;
}

int32_t WalkOnFoot(CActor* actor, const ActorControls& c) {
    actor->m_vRotation[1] = (c.viewDegrees + CONTROL_VIEW_TO_HEADING) * DEGREES_TO_RADIANS;
    float direction[2];
    KeyDirection(c, actor->m_vRotation[1], direction);
    if (direction[0] == 0.0f && direction[1] == 0.0f) {
        // Only walking and running fall back to idle, so letting go of the keys does not overwrite
        // another state.
        if (actor->m_iState == ACTOR_STATE_WALKING || actor->m_iState == ACTOR_STATE_RUNNING) {
            actor->m_iState = ACTOR_STATE_IDLE;
            ApplyStateSpeed(actor);
        }
        return 0;
    }
    actor->m_iState = c.run ? ACTOR_STATE_RUNNING : ACTOR_STATE_WALKING;
    ApplyStateSpeed(actor);
    const float step = actor->m_fSpeed * ACTOR_STEP_SCALE * float(GameSpeed) * WorldFrameFactor();
    const float x = actor->m_vPosition[0] + direction[0] * step;
    const float z = actor->m_vPosition[2] + direction[1] * step;
    // A refused step is dropped whole, without sliding along the obstacle; the new heading and
    // state stay.
    if (!std::isfinite(x) || !std::isfinite(z) || ControlGroundBlocked(x, z)) return 0;
    actor->m_vPosition[0] = x;
    actor->m_vPosition[2] = z;
    actor->m_vPosition[1] = GetTerrainHeight(x, z) + ACTOR_GROUND_LIFT;
    UpdateActorTile(actor);
    return 1;
}

// The driver's keys: W speeds up to the traffic's speed, S brakes and then
// backs up slowly, A and D turn the more the faster the vehicle goes; with no
// key the vehicle rolls to a stop. A blocked cell ahead stops it.
int32_t DriveAtTheWheel(CVehicle* vehicle, const ActorControls& c) {
    const float factor = WorldFrameFactor();
    float speed = vehicle->m_fSpeed;
    if (c.forward && !c.back) {
        speed += DRIVE_ACCELERATION * factor;
    } else if (c.back && !c.forward) {
        // Braking stops the car first; backing up starts from standstill.
        speed = speed > 0.0f ? std::fmax(0.0f, speed - DRIVE_BRAKING * factor) : speed - DRIVE_ACCELERATION * factor;
    } else if (speed > 0.0f) {
        // Holding W and S together also ends up here. The limit at 0 keeps the slowing from
        // pushing the vehicle into reverse.
        speed = std::fmax(0.0f, speed - DRIVE_ROLL_SLOWING * factor);
    } else {
        speed = std::fmin(0.0f, speed + DRIVE_ROLL_SLOWING * factor);
    }
    speed = std::fmin(DRIVE_TOP_SPEED, std::fmax(DRIVE_REVERSE_SPEED, speed));
    const float turn = float(c.right ? 1 : 0) - float(c.left ? 1 : 0);
    // At speed 0.09 and factor 1, D turns 1 * 3 * 0.5 = 1.5 degrees. A negative speed flips the
    // sign, so the same key turns the heading the other way when backing up.
    vehicle->m_fSteer = turn * DRIVE_TURN_DEGREES * (speed / DRIVE_TOP_SPEED) * factor;
    vehicle->m_vRotation[1] = std::fmod(vehicle->m_vRotation[1] + vehicle->m_fSteer, 360.0f);
    vehicle->m_fThrottle = c.forward ? 1.0f : 0.0f;
    vehicle->m_fBrake = c.back && speed > 0.0f ? 1.0f : 0.0f;
    vehicle->m_bAccelerating = c.forward || c.back ? 1 : 0;
    vehicle->m_bEngineOn = 1;
    vehicle->m_fSpeed = speed;
    if (speed == 0.0f) return 0;
    const float heading = vehicle->m_vRotation[1] * DEGREES_TO_RADIANS;
    // The heading is 0 along +z, hence sine for x and cosine for z.
    const float x = vehicle->m_vPosition[0] + std::sin(heading) * speed * DRIVE_STEP_SCALE * factor;
    const float z = vehicle->m_vPosition[2] + std::cos(heading) * speed * DRIVE_STEP_SCALE * factor;
    if (!std::isfinite(x) || !std::isfinite(z) || ControlGroundBlocked(x, z)) {
        vehicle->m_fSpeed = 0.0f;
        return 0;
    }
    vehicle->m_vPosition[0] = x;
    vehicle->m_vPosition[2] = z;
    UpdateVehicleGround(vehicle);
    return 1;
}

}  // namespace

bool ControlGroundBlocked(float x, float z) {
    const int32_t half = CitySize / 2;
    const float tx = std::floor(x * 0.125f + float(half) + 0.5f), tz = std::floor(z * 0.125f + float(half) + 0.5f);
    // The test is written in the positive and negated so that NaN counts as blocked. It runs on
    // floats because converting an out-of-range float to an integer is undefined.
    if (!(tx >= 0.0f && tz >= 0.0f && tx < float(CitySize) && tz < float(CitySize))) return true;
    if (!CityWalkability) return false;
    const int32_t cx = TileToPathCell(int32_t(tx)), cz = TileToPathCell(int32_t(tz));
    if (cx < 0 || cz < 0 || cx >= WALKABILITY_SIZE || cz >= WALKABILITY_SIZE) return true;
    return WalkabilityBlocked(CityWalkability->cells[cx * WALKABILITY_SIZE + cz]);
}

int32_t ProcessVehicleWeaponControls(CActor* actor, const ActorControls& controls) {
    if (!ActorAlive(actor)) return 0;
    // Set before the seat is looked at, so passengers can fire although they return 0 below.
    actor->m_bFiring = controls.fire ? 1 : 0;
    CVehicle* vehicle = actor->m_pChildVehicle;
    if (!vehicle) return WalkOnFoot(actor, controls);
    if (actor->m_iSeat != 0 || !vehicle->m_bInUse || vehicle->m_bDestroyed) return 0;
    return DriveAtTheWheel(vehicle, controls);
}
