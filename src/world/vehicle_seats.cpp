/*
 * Seats actors in vehicles, takes them out again and keeps them on their seats. A vehicle holds no
 * list of passengers: a seat is taken when an actor in use has that vehicle in m_pChildVehicle and
 * that number in m_iSeat, so the two fields must change together. ActorIdleTick switches between
 * EnterVehicle and ExitVehicle, and PlaceSeatedActors moves seated actors along with their
 * vehicles. Seat 0 is the driver's and decides who controls the vehicle.
 */
#include "world/vehicle_seats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/console.h"
#include "base/geometry.h"
#include "city/terrain.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_types.h"
#include "world/world_links.h"

namespace {

constexpr float SEAT_RAISE = 0.25f;
constexpr float EXIT_HEIGHT = 1.45f;
constexpr float NEAR_REACH = 2.0f;

float GroundDistance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

void StopSteering(CVehicle* vehicle) {
    vehicle->m_fBrake = 0.0f;
    vehicle->m_fThrottle = 0.0f;
    vehicle->m_fSpeed = 0.0f;
    vehicle->m_iDriverState = 0;
    vehicle->m_fCruise = 0.0f;
    vehicle->m_fSteer = 0.0f;
    vehicle->m_bAccelerating = 0;
    vehicle->m_bEngineOn = 0;
}

}  // namespace

uint8_t IsVehicleSeatFree(const CVehicle* vehicle, int32_t seat) {
    if (!vehicle || seat < 0) return 0;
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    if (!type || seat >= type->m_iSeatCount) return 0;
    // Costs a walk over the whole actor pool for each seat asked about.
    for (const CActor& actor : g_world.m_actors) {
        if (actor.m_bInUse && actor.m_pChildVehicle == vehicle && actor.m_iSeat == seat) return 0;
    }
    return 1;
}

Vec3 GetVehicleSeatPosition(const CActor* actor) {
    const CVehicle* vehicle = actor ? actor->m_pChildVehicle : nullptr;
    if (!vehicle) {
        ConsolePrint(WorldConsole(), "WARNING: NULL m_pChildVehicle in GetVehicleSeatPosition()!");
        return Vec3{};
    }
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    // A seat number out of range, such as one left unset, falls back to the driver's seat so the
    // table is not read past its end.
    const int32_t seat = actor->m_iSeat < VEHICLE_SEAT_COUNT ? actor->m_iSeat : 0;
    Vec4 point{};
    if (type) {
        // The point is in the vehicle's own space: a seat at y 0.5 in a body 2 high gives 0.5 + 1
        // + 0.25 = 1.75. It is turned into a world position by m_mWorld, so that matrix has to be
        // up to date.
        point = Vec4{type->m_vSeats[seat][0], type->m_vSeats[seat][1] + type->m_vSize[1] * 0.5f + SEAT_RAISE,
                     type->m_vSeats[seat][2], 1.0f};
    }
    point.w = 1.0f;
    TransformVector4(&vehicle->m_mWorld, &point);
    if (vehicle->m_iType == 7 || vehicle->m_iType == 8) point.y -= 0.2f;
    if (vehicle->m_iType == 1 || vehicle->m_iType == 2) point.y -= 0.1f;
    return Vec3{point.x, point.y, point.z};
}

int32_t EnterVehicle(CActor* actor) {
    if (!actor || !actor->m_bInUse || actor->m_pChildVehicle) return -1;
    for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) {
        CVehicle& vehicle = g_world.m_vehicles[v];
        // The first vehicle in pool order that is in reach and has a seat wins, not the nearest.
        // Height is left out of the distance.
        if (!vehicle.m_bInUse || GroundDistance(vehicle.m_vPosition, actor->m_vPosition) > VEHICLE_ENTER_REACH) {
            continue;
        }
        // One another player drives is passed over (the server marks them each frame).
        if (vehicle.m_bPlayerDriven) continue;
        // A seat number the actor already carries is kept if it is free; otherwise the lowest free
        // seat is taken, so an empty vehicle gets a driver first.
        int32_t seat = actor->m_iSeat;
        if (seat == SEAT_NONE || !IsVehicleSeatFree(&vehicle, seat)) {
            seat = -1;
            for (int32_t s = 0; s < VEHICLE_SEAT_COUNT && seat < 0; ++s) {
                if (IsVehicleSeatFree(&vehicle, s)) seat = s;
            }
        }
        if (seat < 0) continue;
        actor->m_pChildVehicle = &vehicle;
        actor->m_iSeat = uint8_t(seat);
        actor->m_iState = ACTOR_STATE_IDLE;
        actor->m_iActivity = ACTIVITY_SEATED;
        // Happens for passengers too, but only seat 0 marks the vehicle as driven.
        StopSteering(&vehicle);
        if (seat == 0) vehicle.m_bDriven = 1;
        std::printf("Entered vehicle %d Seat Index = %d\n", int(v), int(seat));
        ConsolePrint(WorldConsole(), "Entered vehicle %d Seat Index = %d", int(v), int(seat));
        return v;
    }
    return -1;
}

void ExitVehicle(CActor* actor) {
    if (!actor || !actor->m_pChildVehicle) return;
    CVehicle* vehicle = actor->m_pChildVehicle;
    // Has to be read before the seat is cleared on the next line.
    const bool driver = actor->m_iSeat == 0;
    actor->m_iSeat = SEAT_NONE;
    std::printf("\n\nActor %d Exiting vehicle %d @ (%f %f %f)\n\n", int(actor->m_iIndex), int(vehicle->m_iIndex),
                double(vehicle->m_vPosition[0]), double(vehicle->m_vPosition[1]), double(vehicle->m_vPosition[2]));
    // Heading plus 90 degrees points to the vehicle's right: at heading 0 the actor comes out
    // along +x. The height is taken from the terrain at that point, not under the vehicle.
    const float side = DegreesToRadians(vehicle->m_vRotation[1] + 90.0f);
    const float x = vehicle->m_vPosition[0] + std::sin(side) * VEHICLE_EXIT_SIDE;
    const float z = vehicle->m_vPosition[2] + std::cos(side) * VEHICLE_EXIT_SIDE;
    SetActorPosition(actor, x, GetTerrainHeight(x, z) + EXIT_HEIGHT, z);
    // Vehicles keep their heading in degrees, actors in radians.
    actor->m_vRotation[1] = DegreesToRadians(vehicle->m_vRotation[1]);
    actor->m_iActivity = 0;
    actor->m_pChildVehicle = nullptr;
    if (driver) {
        vehicle->m_iDriverState = 0;
        vehicle->m_fBrake = vehicle->m_fThrottle = 0.0f;
        vehicle->m_bAccelerating = vehicle->m_bEngineOn = 0;
        vehicle->m_fCruise = VEHICLE_CRUISE;
        vehicle->m_fSteer = 0.0f;
        vehicle->m_bDriven = 0;
        vehicle->m_bVisibleLast = 0;
        vehicle->m_fSpeed = 0.0f;
        // Once the driver is out, the vehicle gets a new path to its last goal, so steering can
        // take it on from where it was left.
        SetVehicleWaypoint(vehicle, vehicle->m_vPathGoal[0], vehicle->m_vPathGoal[1], vehicle->m_vPathGoal[2]);
    }
}

void ActorIdleTick(CActor* actor) {
    if (!actor || !actor->m_bInUse) return;
    const double now = WorldNow();
    if (now - actor->m_fLastIdleTick < ACTOR_IDLE_TICK_MS) return;
    // Stamped before the attempt, so a failed entry also waits out ACTOR_IDLE_TICK_MS.
    actor->m_fLastIdleTick = now;
    if (actor->m_pChildVehicle) {
        // Clears the driver's path but leaves the stored goal, which ExitVehicle then paths to
        // again.
        if (actor->m_iSeat == 0) SetVehicleWaypoint(actor->m_pChildVehicle, -99.0f, 1.0f, 2.001f);
        ExitVehicle(actor);
    } else {
        EnterVehicle(actor);
    }
}

int32_t FindVehicleNearActor(const CActor* actor) {
    if (!actor) return -1;
    for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) {
        const CVehicle& vehicle = g_world.m_vehicles[v];
        if (!vehicle.m_bInUse) continue;
        // A cheap test first: vehicles three or more tiles away on either axis are skipped without
        // a square root. It relies on both tiles being current.
        if (std::abs(vehicle.m_iTileX - actor->m_iTileX) >= 3 || std::abs(vehicle.m_iTileY - actor->m_iTileY) >= 3) {
            continue;
        }
        if (GroundDistance(vehicle.m_vPosition, actor->m_vPosition) <= NEAR_REACH) return v;
    }
    return -1;
}

void PlaceSeatedActors() {
    for (CActor& actor : g_world.m_actors) {
        if (!actor.m_bInUse || !actor.m_pChildVehicle) continue;
        // The row was emptied under its passenger. All three fields are cleared, since
        // EnterVehicle refuses an actor whose vehicle pointer is still set.
        if (!actor.m_pChildVehicle->m_bInUse) {
            actor.m_pChildVehicle = nullptr;
            actor.m_iSeat = SEAT_NONE;
            actor.m_iActivity = 0;
            continue;
        }
        // UpdateVehicle refreshes the matrix at its end, so running this after the vehicles'
        // update keeps actors from trailing a frame behind their seats.
        const Vec3 seat = GetVehicleSeatPosition(&actor);
        SetActorPosition(&actor, seat.x, seat.y, seat.z);
    }
}
