// A robot's life: spawning at its base, taking damage and being destroyed.
#pragma once

#include <cstdint>

// Brings a robot (back) into the world at its team's base.
void SpawnRobot(int32_t robot);
// Destroys a live robot: it stops, explodes and waits for its respawn.
void DestroyRobot(int32_t robot);
// Lowers a robot's armour and energy by `amount` (both kept within 0 .. 100); a hit
// on the player's robot also sets the HUD's damage direction to the source point.
void DamageRobot(int32_t robot, float amount, float sourceX, float sourceY, float sourceZ);
