#include "base/log.h"
#include "physics/havok.h"

namespace {

void WaitingOnce(bool* told, const char* what) {
    if (*told) return;
    *told = true;
    WriteLog("CHavok::[%s: not yet]", what);
}

}  // namespace

void CHavok::AddVehicle(int32_t, const float*, int32_t) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (AddVehicle)");
}

void CHavok::SetDriverInput(int32_t, float, float, uint8_t, uint8_t) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (SetDriverInput)");
}

void CHavok::SetVehiclePosition(int32_t, float, float, float) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (SetVehiclePosition)");
}

void CHavok::ApplyVehicleImpulse(int32_t, float, float, float) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (ApplyVehicleImpulse)");
}

void CHavok::StopVehicle(int32_t) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (StopVehicle)");
}

void CHavok::UpdateVehicle(CRobot*) {
    static bool told = false;
    WaitingOnce(&told, "Physics vehicles (UpdateVehicle)");
}

void CHavok::SpawnRagdoll(int32_t, float, float, float) {
    static bool told = false;
    WaitingOnce(&told, "Ragdolls (SpawnRagdoll)");
}

void CHavok::RenderRagdolls() {
    static bool told = false;
    WaitingOnce(&told, "Ragdolls (RenderRagdolls)");
}
