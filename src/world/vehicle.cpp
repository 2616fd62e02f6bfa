#include "world/vehicle.h"

#include "world/actor.h"
#include "world/waiting_part.h"

void ResetVehicle(CVehicle* vehicle) {
    static bool told = false;
    LogWaitingOnce(&told, "Vehicle records beyond their slot (ResetVehicle)");
    vehicle->m_bInUse = 0;
    vehicle->m_fCameraDistance = ACTOR_NOT_VISIBLE_DISTANCE;
}
