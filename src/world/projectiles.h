// The projectiles in flight (the pool of 2000 lives in the world object).
#pragma once

#include <cstdint>

class CGameWorld;

// Fills the first free projectile record (lowest index first) with a shot from
// (x, y, z) along (dx, dy, dz); when all records are in use the shot is dropped.
// `team` and `shooter` are -1 for none.
void AddProjectile(CGameWorld* world, float x, float y, float z, float dx, float dy, float dz, float speed,
                   int32_t kind, int32_t team, int32_t shooter);
// Moves the shots in flight; run by the world tick.
void UpdateProjectiles();
