// Gangsters in vehicles: the seat test, the seat's place in the world, entering
// the nearest vehicle and leaving it, and the once-a-second use that switches
// between the two.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct CActor;
struct CVehicle;

constexpr uint8_t SEAT_NONE = 255;
constexpr uint8_t ACTIVITY_SEATED = 10;
constexpr float VEHICLE_ENTER_REACH = 1.3333334f;
constexpr float VEHICLE_EXIT_SIDE = 1.7f;
constexpr double ACTOR_IDLE_TICK_MS = 1000.0;

// 1 when the seat can be taken: below the type's seat count and no actor in use
// sits there.
uint8_t IsVehicleSeatFree(const CVehicle* vehicle, int32_t seat);
// The world point of the actor's seat; (0, 0, 0) with a console warning when the
// actor sits in no vehicle.
Vec3 GetVehicleSeatPosition(const CActor* actor);
// Seats the actor in the first vehicle in use (pool order) within 1.33 units
// over the ground that no player drives (m_bPlayerDriven), on its first free
// seat (or the seat it names). Seat 0 drives:
// the vehicle then leaves its steering model. Returns the vehicle's index, or -1
// when none is in reach or every seat is taken.
int32_t EnterVehicle(CActor* actor);
// The actor leaves its vehicle and stands 1.7 units to its side on the ground; a
// driver's vehicle drives on to its own path goal. Nothing for an actor not seated.
void ExitVehicle(CActor* actor);
// At most once a second: a seated actor stops its vehicle and leaves it, any
// other enters the vehicle in reach.
void ActorIdleTick(CActor* actor);
// The first vehicle in use whose tile lies within 2 tiles of the actor's and
// which is at most 2 units away over the ground; -1 when none.
int32_t FindVehicleNearActor(const CActor* actor);
// Keeps every seated actor of the pool at its seat.
void PlaceSeatedActors();
