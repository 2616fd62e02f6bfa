#include "world/robot_life.h"

#include "world/waiting_part.h"

void SpawnRobot(int32_t) {
    static bool told = false;
    LogWaitingOnce(&told, "Robot spawn (SpawnRobot)");
}

void DestroyRobot(int32_t) {
    static bool told = false;
    LogWaitingOnce(&told, "Robot destruction (DestroyRobot)");
}

void DamageRobot(int32_t, float, float, float, float) {
    static bool told = false;
    LogWaitingOnce(&told, "Robot damage (DamageRobot)");
}
