#include "world/projectiles.h"

#include "world/waiting_part.h"

void UpdateProjectiles() {
    static bool told = false;
    LogWaitingOnce(&told, "Projectile flight (UpdateProjectiles)");
}
