#include "world/explosion.h"

#include "world/waiting_part.h"

void Explosion(CGameWorld*, float, float, float, int32_t, float, uint8_t, int8_t) {
    static bool told = false;
    LogWaitingOnce(&told, "Explosions (Explosion)");
}
