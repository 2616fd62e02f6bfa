// The projectiles in flight (the pool of 2000 lives in the world object).
#pragma once

// Moves the shots in flight; run by the world tick.
void UpdateProjectiles();
