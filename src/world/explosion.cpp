/*
 * Turns one blast into camera shake, sound, particles, a ground decal and area damage. Explosion
 * runs these in a fixed order and stops after the decal when damage is switched off. The helpers
 * that hit robots and infantry scale their range from the same radius and pay the attacking robot
 * as they go. Randomness that only affects the picture comes from CosmeticRandom, while the choice
 * that affects the battle uses std::rand, and the two must stay apart. The city reaches the same
 * path through a callback that acts on g_world.
 */
#include "world/explosion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/console_variables.h"
#include "base/random_seed.h"
#include "city/city_links.h"
#include "physics/havok.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/robot_life.h"
#include "world/vehicle_movement.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {

constexpr float SHAKE_RANGE = 40.0f;
constexpr float ROBOT_RANGE_PER_RADIUS = 100.0f;
constexpr float INFANTRY_RANGE_PER_RADIUS = 22.5f;
constexpr float PUSH_STRENGTH = 500.0f;
constexpr float GIB_RANGE_SHARE = 0.5f;
constexpr float CLOSE_RANGE_SHARE = 0.15f;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Returns whole numbers only, so callers scale the result to get finer steps; a modulo of 0 would
// divide by zero.
float Rand(int32_t modulo) { return static_cast<float>(CosmeticRandom() % modulo); }

// The camera's world position; false without a camera.
bool CameraPoint(float out[3]) {
    const float* camera = WorldCameraPosition();
    if (!camera) return false;
    // The stored camera vector has the opposite sign to world coordinates, so it is negated before
    // it is compared with a blast point.
    for (int k = 0; k < 3; ++k) out[k] = -camera[k];
    return true;
}

float Distance(const float a[3], const float b[3]) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Shake(const float at[3]) {
    float camera[3];
    float* shake = WorldCameraShake();
    if (!shake || !CameraPoint(camera)) return;
    const float d = Distance(at, camera);
    if (d >= SHAKE_RANGE) return;
    const float f = 1.0f - d / SHAKE_RANGE;
    // Adds to the present shake, so blasts close together build up. At 10 units f is 0.75, and a
    // random term of 4 adds 3.0 to that axis.
    for (int k = 0; k < 3; ++k) shake[k] += f * static_cast<float>(CosmeticRandom() % 10 - 5);
}

ParticleDesc Particle(const float at[3], int32_t kind, float r, float g, float b, float a, float size) {
    ParticleDesc p{};
    for (int k = 0; k < 3; ++k) p.position[k] = at[k];
    p.colour[0] = r;
    p.colour[1] = g;
    p.colour[2] = b;
    p.colour[3] = a;
    p.kind = kind;
    p.size = size;
    return p;
}

// Dust, a smoke ring, orange and grey smoke and sparks; every random term only
// changes the picture.
void Bursts(const float at[3], float radius) {
    for (int i = 0; i < 10; ++i) {
        ParticleDesc p = Particle(at, 2, 0.392157f, 0.392157f, 0.392157f, 1.0f, Rand(50) / 900.0f + 0.11f);
        p.position[0] += (Rand(100) - 50.0f) * 0.08f * radius;
        p.position[2] += (Rand(100) - 50.0f) * 0.08f * radius;
        p.position[1] += (Rand(100) - 50.0f) * 0.1f * radius + 3.0f;
        p.velocity[0] = (Rand(50) - 26.0f) * -0.5f;
        p.velocity[1] = Rand(50) * 2.5f;
        p.fade = Rand(1000) / 80.0f * radius;
        EmitWorldParticle(p);
    }
    // Fifteen puffs, at 0 to 700 degrees, go nearly twice round the circle. The second turn falls
    // between the first: 400 degrees is 40, beside the earlier 50.
    for (int angle = 0; angle < 750; angle += 50) {
        ParticleDesc p = Particle(at, 6, 0.509804f, 0.509804f, 0.509804f, 0.313726f, 0.02f);
        const float speed = Rand(5) + 25.0f;
        const float radians = static_cast<float>(angle) * 3.14159265f / 180.0f;
        p.velocity[0] = std::sin(radians) * speed;
        p.velocity[2] = std::cos(radians) * speed;
        p.position[0] += (Rand(100) - 50.0f) * 0.12f;
        p.position[2] += (Rand(100) - 50.0f) * 0.12f;
        p.position[1] += (Rand(100) - 50.0f) * 0.08f;
        p.fade = radius * 1.5f;
        EmitWorldParticle(p);
    }
    struct Smoke {
        int count;
        float r, g, b, a, spread;
    };
    const Smoke smokes[2] = {{2, 0.54902f, 0.4f, 0.133333f, 0.392157f, 0.12f},
                             {3, 0.392157f, 0.392157f, 0.392157f, 0.196078f, 0.13f}};
    // Both kinds rise straight up, since only the vertical velocity is set, and their spread and
    // fade do not depend on the blast radius.
    for (const Smoke& s : smokes) {
        for (int i = 0; i < s.count; ++i) {
            ParticleDesc p = Particle(at, 6, s.r, s.g, s.b, s.a, 0.0075f);
            p.position[0] += (Rand(100) - 50.0f) * s.spread;
            p.position[2] += (Rand(100) - 50.0f) * s.spread;
            p.velocity[1] = Rand(15) + 10.0f;
            p.fade = Rand(5) + 25.0f;
            EmitWorldParticle(p);
        }
    }
    for (int i = 0; i < 55; ++i) {
        ParticleDesc p = Particle(at, 4, 0.960784f, 0.862745f, 0.501961f, 0.501961f, Rand(50) / 1650.0f + 0.06f);
        p.velocity[0] = (Rand(50) - 25.0f) * 0.05f;
        p.velocity[1] = (Rand(50) - 25.0f) * 0.55f;
        p.velocity[2] = (Rand(50) - 25.0f) * 0.05f;
        for (int k = 0; k < 3; ++k) p.position[k] += (Rand(100) - 50.0f) * 0.1f * radius;
        p.fade = (Rand(100) * 0.25f + 3.0f) * radius;
        EmitWorldParticle(p);
    }
}

// An attacker outside the robot table, such as -1, earns nothing. The sum is made in float and
// then cut to a whole number: 10 points plus 37.5 damage gives 47.
void Credit(CGameWorld* world, int8_t attacker, float damage, bool killed) {
    if (attacker < 0 || attacker >= WORLD_ROBOT_COUNT) return;
    CRobot& credited = world->m_robots[attacker];
    credited.m_iPoints = static_cast<int32_t>(static_cast<float>(credited.m_iPoints) + damage);
    if (killed) credited.m_iKills += 1;
}

// Walks every robot slot and applies impulse, notification, damage and credit in that order;
// Credit comes last because it needs the kill result from DamageRobot.
void HitRobots(CGameWorld* world, const float at[3], int32_t team, float radius, int8_t attacker) {
    const float range = radius * ROBOT_RANGE_PER_RADIUS;
    const bool friendlyFire = ConsoleVariables[GV_FRIENDLY_FIRE].value != 0.0f;
    for (int32_t r = 0; r < WORLD_ROBOT_COUNT; ++r) {
        CRobot& robot = world->m_robots[r];
        if (!robot.m_bInUse) continue;
        if (robot.m_iTeam == team && !friendlyFire) continue;
        const float position[3] = {robot.m_vPosition.x, robot.m_vPosition.y, robot.m_vPosition.z};
        const float dist = Distance(at, position);
        // Written as a negated "less than" so that a NaN distance is skipped too. A radius of 0
        // also ends here, which keeps the division by range below from dividing by zero.
        if (!(dist < range)) continue;
        const float f = 1.0f - dist / range;
        const float push = f * PUSH_STRENGTH;
        // The offset is not normalised, so the impulse is zero at the centre and strongest at half
        // range. With radius 1 the range is 100: 10 units away gives 10 x 450 = 4500, and 50 units
        // away gives 50 x 250 = 12500.
        CHavok::ApplyVehicleImpulse(r, (position[0] - at[0]) * push, (position[1] - at[1]) * push,
                                    (position[2] - at[2]) * push);
        // Falls in a straight line from half the range at the centre to 0 at the edge. With radius
        // 1 and 25 units of distance, f is 0.75 and the damage 37.5, shown as "37 dmg".
        const float damage = (f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)) * range * 0.5f;
        char text[32];
        std::snprintf(text, sizeof(text), "%d dmg", static_cast<int>(damage));
        PostNotification(text, position, WHITE);
        const bool killed = DamageRobot(r, damage, at[0], at[1], at[2]);
        Credit(world, attacker, damage, killed);
    }
}

void HitInfantry(CGameWorld* world, const float at[3], int32_t team, float radius, int8_t attacker) {
    const float range = radius * INFANTRY_RANGE_PER_RADIUS;
    const bool friendlyFire = ConsoleVariables[GV_FRIENDLY_FIRE].value != 0.0f;
    const int32_t count = ActiveInfantryCount();
    for (int32_t i = 0; i < count; ++i) {
        InfantryRecord& soldier = world->m_infantry[i];
        // Soldiers already in one of these states are passed over, so a later blast neither kills
        // them again nor earns another point for them.
        if (soldier.m_iState == INFANTRY_DEAD || soldier.m_iState == INFANTRY_RAGDOLL ||
            soldier.m_iState == INFANTRY_GIBBED) {
            continue;
        }
        if (soldier.m_iTeam == team && !friendlyFire) continue;
        const float dist = Distance(at, soldier.m_vPosition);
        if (!(dist < range)) continue;
        // Whether a soldier is blown apart is decided by the world's own random
        // numbers, never by the camera, so the battle runs the same wherever the
        // camera looks; the direction of the thrown pieces only changes the picture.
        if (dist < range * GIB_RANGE_SHARE && std::rand() % 4 != 0) {
            // Reached only within half the range, and then on three rolls out of four. std::rand
            // is not drawn for soldiers farther out, so swapping the two conditions would shift
            // the random sequence. A soldier exactly at the centre keeps a zero direction, which
            // avoids dividing by zero.
            float u[3] = {0.0f, 0.0f, 0.0f};
            if (dist > 0.0f) {
                for (int k = 0; k < 3; ++k) u[k] = (at[k] - soldier.m_vPosition[k]) / dist;
            }
            KillInfantry(i, 0, 1, 8.0f * u[0] + Rand(5) - 2.5f, 8.0f * u[1] + Rand(15) + 20.0f,
                         8.0f * u[2] + Rand(5) - 2.5f);
        } else {
            // Takes soldiers beyond half range and the one in four inside it that the roll spared.
            // With radius 1 the range is 22.5, so the second argument is 1 only below 3.375 units.
            KillInfantry(i, dist < range * CLOSE_RANGE_SHARE ? 1 : 0, 0, 0.0f, 0.0f, 0.0f);
        }
        // One point per soldier of another team; the attacker's own team is compared here, not the
        // team passed in for the blast.
        if (attacker >= 0 && attacker < WORLD_ROBOT_COUNT && world->m_robots[attacker].m_iTeam != soldier.m_iTeam) {
            world->m_robots[attacker].m_iPoints += 1;
        }
    }
}

// Fits the city's four-argument callback: damage is on, and with attacker -1 no robot is credited.
void CityExplosion(float x, float y, float z, float radius) { Explosion(&g_world, x, y, z, -1, radius, 0, -1); }

}  // namespace

void Explosion(CGameWorld* world, float x, float y, float z, int32_t team, float radius, uint8_t noDamage,
               int8_t attacker) {
    if (!world) return;
    const float at[3] = {x, y, z};
    if (!WorldMenuHold()) {
        Shake(at);
        PlayWorldCue("Explosion", x, y, z);
    }
    Bursts(at, radius);
    // One draw serves both sides, which keeps the decal square.
    const float size = static_cast<float>(CosmeticRandom() % 4 + 13);
    AddDecal(x, y, z, size, size, EXPLOSION_DECAL_KIND);
    // Only the exact value 1 turns damage off; any other value lets the blast hurt.
    if (noDamage == 1) return;
    HitRobots(world, at, team, radius, attacker);
    HitInfantry(world, at, team, radius, attacker);
    // Vehicles are handed neither team nor attacker, so the friendly-fire test and the credit
    // above play no part in this call.
    DamageVehiclesInBlast(at, radius);
}

// Has to run before the city's first blast if that blast is to reach Explosion.
void LinkCityToExplosions() { CityServices.explosion = CityExplosion; }
