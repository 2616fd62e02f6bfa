#include "world/projectiles.h"

#include "world/waiting_part.h"

void AddProjectile(CGameWorld*, float, float, float, float, float, float, float, int32_t, int32_t, int32_t) {
    static bool told = false;
    LogWaitingOnce(&told, "Projectiles (AddProjectile)");
}

void UpdateProjectiles() {
    static bool told = false;
    LogWaitingOnce(&told, "Projectile flight (UpdateProjectiles)");
}
