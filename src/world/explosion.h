// Blasts: camera shake, sound, particles, a scorch decal and area damage.
#pragma once

#include <cstdint>

class CGameWorld;

constexpr int32_t EXPLOSION_DECAL_KIND = 1;  // scorch mark

// A blast at (x, y, z) caused by `team` (-1 for none). Robots within radius x 100
// units are pushed and damaged and infantry within radius x 22.5 killed unless
// `noDamage` is 1; the robot `attacker` (-1 for none) is credited with damage,
// kills and points.
void Explosion(CGameWorld* world, float x, float y, float z, int32_t team, float radius, uint8_t noDamage,
               int8_t attacker);
// Lets the city blow up its buildings with area damage.
void LinkCityToExplosions();
