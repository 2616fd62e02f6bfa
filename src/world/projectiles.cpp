/*
 * Moves the shots in flight and settles what they hit. Each update first steps a record along its
 * direction, then runs the part for its kind: trails and ground explosions for rockets and shells,
 * slowing and drift for flares. Enemy bases, robots, age and the world edge are tested next, and
 * bullets and lasers meet the ground last. A stage that ends the shot clears its in-use flag and
 * the rest of that update is skipped. AddProjectile later reuses the free record.
 */
#include "world/projectiles.h"

#include <cstdio>
#include <cstdlib>

#include "base/console_variables.h"
#include "base/random_seed.h"
#include "city/terrain.h"
#include "physics/havok.h"
#include "world/explosion.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_objects.h"
#include "world/world_outputs.h"

namespace {

constexpr float WORLD_EDGE = 2048.0f;
constexpr float ROCKET_DROP = 0.07f;
constexpr float FLARE_SLOWING = 0.0075f;
constexpr float FLARE_LOWEST_SPEED = -0.7f;
constexpr float FLARE_DRIFT_RISING = 200.0f;
constexpr float FLARE_DRIFT_FALLING = 25.0f;
constexpr float BOUNCE_SPEED_KEPT = 0.9f;
// The three fade values are taken off per unit of frame factor, and only once a shot has bounced.
constexpr float FADE_ALPHA = 5.0f;
constexpr float FADE_SPEED = 0.1f;
constexpr float FADE_DROP = 0.015f;
constexpr float LOWEST_SPEED = 0.1f;
constexpr float BULLET_DAMAGE = 5.0f;
constexpr float SHELL_DAMAGE = 250.0f;
constexpr float HEAVY_BASE_DAMAGE = 2.0f;
constexpr float LIGHT_BASE_DAMAGE = 0.5f;
constexpr int32_t BULLET_KILL_POINTS = 100;
constexpr int32_t BULLET_HIT_POINTS = 5;
constexpr int32_t SHELL_KILL_POINTS = 150;
constexpr float SOURCE_BACK_STEPS = 100.0f;
constexpr int ROCKET_GIB_COUNT = 15;
constexpr float DIRT_START_ABOVE_GROUND = 1.0f;
constexpr double SMOKE_FADE_MS = 6000.0;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float SMOKE_GREY[4] = {0.196078f, 0.196078f, 0.196078f, 1.0f};
constexpr float FLAME[4] = {0.9607843f, 0.8627451f, 0.5019608f, 1.0f};
constexpr float DUST[4] = {0.2745098f, 0.2039216f, 0.06666667f, 0.3921569f};

// Yields whole numbers only: Rand(50) is at most 49.
float Rand(int32_t modulo) { return static_cast<float>(CosmeticRandom() % modulo); }

bool IsRocket(int32_t kind) { return kind == PROJECTILE_ROCKET || kind == PROJECTILE_LEVEL_ROCKET; }
bool IsBulletOrLaser(int32_t kind) {
    return kind == PROJECTILE_BULLET || kind == PROJECTILE_LASER_TEAM0 || kind == PROJECTILE_LASER_TEAM1;
}

float DistanceSquared(const float a[3], const float b[3]) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Trail and dust particles: they stay where they are emitted and move by their
// own velocity. Their random terms only change the picture.
void Emit(const Projectile& p, int32_t kind, const float colour[4], float spread, bool flameVelocity, float fade,
          float size) {
    ParticleDesc puff{};
    // `spread` scales a whole-number offset, so 0.008 moves a coordinate by at most 0.4 units.
    for (int k = 0; k < 3; ++k) puff.position[k] = p.m_vPosition[k] + (Rand(100) - 50.0f) * spread;
    for (int k = 0; k < 4; ++k) puff.colour[k] = colour[k];
    if (flameVelocity) {
        puff.velocity[0] = (Rand(50) - 25.0f) * -0.05f;
        puff.velocity[1] = (Rand(50) - 25.0f) * 0.55f;
        puff.velocity[2] = (Rand(50) - 25.0f) * -0.05f;
    } else {
        puff.velocity[0] = (Rand(50) - 26.0f) * -0.5f;
        puff.velocity[1] = Rand(50) * 1.5f;
        puff.velocity[2] = (Rand(50) - 25.0f) * -0.5f;
    }
    puff.kind = kind;
    puff.fade = fade;
    puff.size = size;
    EmitWorldParticle(puff);
}

void RocketTrail(const Projectile& p, double age) {
    for (int i = 0; i < 2; ++i) {
        // Smoke shrinks linearly as the rocket ages: a puff emitted at 3000 ms has half its launch
        // size.
        Emit(p, 2, SMOKE_GREY, 0.008f, false, Rand(50) / 1010.0f + 0.028f,
             static_cast<float>((5.0f + Rand(3)) * (1.0 - age / SMOKE_FADE_MS)));
    }
    Emit(p, 4, FLAME, 0.00015f, true, Rand(50) / 1650.0f + 0.55f, (Rand(100) * 0.1f + 0.025f) * 0.1f);
}

void ShellTrail(const Projectile& p) {
    for (int i = 0; i < 2; ++i) {
        Emit(p, 4, FLAME, 0.000375f, true, Rand(50) / 1650.0f + 0.25f, (Rand(100) * 0.1f + 0.025f) * 0.25f);
    }
}

// Loose dirt thrown up where a rocket or shell lands. They are thrown wherever the
// shot lands, not only near the camera, so the physics world the robots drive in
// does not depend on where the camera is; the ring of loose bodies bounds them.
// A shot is found at or under the ground after its step (a rocket's step is ten
// units), and a body that starts inside or under the terrain falls through it
// and out of the world: the dirt starts just above the ground at the shot.
void ThrowDirt(const float at[3]) {
    if (!RobotModelAt(ROCKET_GIB_MODEL)) return;
    const float ground = GetTerrainHeight(at[0], at[2]) + DIRT_START_ABOVE_GROUND;
    const Vec3 position{at[0], at[1] > ground ? at[1] : ground, at[2]};
    for (int i = 0; i < ROCKET_GIB_COUNT; ++i) {
        // Sideways parts run from -50 to 49; the upward part runs from 5 to 19, so each piece
        // starts upwards.
        const Vec3 impulse{static_cast<float>(std::rand() % 100 - 50), static_cast<float>(std::rand() % 15 + 5),
                           static_cast<float>(std::rand() % 100 - 50)};
        CHavok::AddRigidBody(ROCKET_GIB_MODEL, impulse, position);
    }
}

// Clears only the flag; the other fields keep their values until the record is refilled. Callers
// return afterwards so that an ended shot is not processed further.
void End(Projectile& p) { p.m_bInUse = 0; }

// A rocket or shell at or below the ground explodes there.
bool HitsGroundAndExplodes(CGameWorld* world, Projectile& p) {
    // A shot exactly at ground height counts as landed.
    if (GetTerrainHeight(p.m_vPosition[0], p.m_vPosition[2]) < p.m_vPosition[1]) return false;
    Explosion(world, p.m_vPosition[0], p.m_vPosition[1], p.m_vPosition[2], p.m_iTeam, 1.0f, 0, p.m_iShooter);
    ThrowDirt(p.m_vPosition);
    End(p);
    return true;
}

void Flare(Projectile& p, double age, float t) {
    // Read before the speed changes, so smoke and drift follow the same phase within one update.
    // Once the speed is negative, the step in UpdateOne carries the flare back along its
    // direction.
    const bool rising = p.m_fSpeed > 0.0f;
    if (rising || CosmeticRandom() % 2 == 0) Emit(p, 7, SMOKE_GREY, 0.008f, false, 0.006f, 12.0f);
    if (age > PROJECTILE_LIFETIME_MS) {
        End(p);
        return;
    }
    // At a frame factor of 1 a flare launched at 0.75 reaches zero after about 100 updates, then
    // speeds up backwards until it is held at -0.7.
    p.m_fSpeed -= FLARE_SLOWING * t;
    if (p.m_fSpeed < FLARE_LOWEST_SPEED) p.m_fSpeed = FLARE_LOWEST_SPEED;
    const float d = rising ? FLARE_DRIFT_RISING : FLARE_DRIFT_FALLING;
    for (int k = 0; k < 3; ++k) {
        // The drift grows with speed and is wider while falling: at -0.7 it reaches 1.4 units per
        // axis, while rising at 1.0 it stays within 0.25.
        p.m_vPosition[k] += static_cast<float>(std::rand() % 100 - 50) / d * p.m_fSpeed;
    }
}

// Lowers a base's health, never below 0.
void DamageTeamBase(int32_t base, float amount) {
    const float health = TeamBaseHealth[base] - amount;
    TeamBaseHealth[base] = health > 0.0f ? health : 0.0f;
}

bool HitsEnemyBase(CGameWorld* world, Projectile& p) {
    for (int32_t base = 0; base < TEAM_BASE_COUNT; ++base) {
        // A shot with team -1 matches no base index, so it can damage any of them.
        if (base == p.m_iTeam) continue;
        // Compares squares to avoid a root; a shot exactly 260 units away misses.
        if (DistanceSquared(p.m_vPosition, TeamBasePositions[base]) >=
            PROJECTILE_BASE_HIT_RANGE * PROJECTILE_BASE_HIT_RANGE) {
            continue;
        }
        // Every other kind, flares included, does the light damage of 0.5.
        const bool heavy = IsRocket(p.m_iKind) || p.m_iKind == PROJECTILE_SHELL;
        DamageTeamBase(base, heavy ? HEAVY_BASE_DAMAGE : LIGHT_BASE_DAMAGE);
        if (heavy) Explosion(world, p.m_vPosition[0], p.m_vPosition[1], p.m_vPosition[2], p.m_iTeam, 1.0f, 0, -1);
        PostNotification(heavy ? "2 dmg" : "0.5 dmg", p.m_vPosition, WHITE);
        End(p);
        // The first base in reach takes the whole hit, and later ones are not tested.
        return true;
    }
    return false;
}

CRobot* Shooter(CGameWorld* world, const Projectile& p) {
    if (p.m_iShooter < 0 || p.m_iShooter >= WORLD_ROBOT_COUNT) return nullptr;
    return &world->m_robots[p.m_iShooter];
}

bool HitsRobots(CGameWorld* world, Projectile& p) {
    // Rockets and flares pass robots untested, so a rocket flies on until it meets the ground or a
    // base, or runs out of time or world.
    if (p.m_iKind != PROJECTILE_BULLET && p.m_iKind != PROJECTILE_SHELL && p.m_iKind != PROJECTILE_LASER_TEAM0 &&
        p.m_iKind != PROJECTILE_LASER_TEAM1) {
        return false;
    }
    const bool friendlyFire = ConsoleVariables[GV_FRIENDLY_FIRE].value != 0.0f;
    bool hit = false;
    // The loop does not stop at the first hit: one shot strikes every eligible robot within 4
    // units and ends only afterwards.
    for (int32_t r = 0; r < WORLD_ROBOT_COUNT; ++r) {
        CRobot& robot = world->m_robots[r];
        if (!robot.m_bInUse) continue;
        if (robot.m_iTeam == p.m_iTeam && !friendlyFire) continue;
        const float at[3] = {robot.m_vPosition.x, robot.m_vPosition.y, robot.m_vPosition.z};
        if (DistanceSquared(at, p.m_vPosition) >= PROJECTILE_ROBOT_HIT_RANGE * PROJECTILE_ROBOT_HIT_RANGE) {
            continue;
        }
        hit = true;
        float source[3];
        // Gives DamageRobot a point far back on the flight line instead of the impact point: a
        // last step of 3 units puts it 300 units behind. UpdateOne must have stored that step
        // first.
        for (int k = 0; k < 3; ++k) source[k] = p.m_vPosition[k] - SOURCE_BACK_STEPS * p.m_vLastStep[k];
        CRobot* shooter = Shooter(world, p);
        if (p.m_iKind == PROJECTILE_BULLET) {
            const bool killed = DamageRobot(r, BULLET_DAMAGE, source[0], source[1], source[2]);
            PostNotification("5 dmg", at, WHITE);
            // A killing bullet earns 100 points in place of the 5 for a hit, not on top of them.
            if (shooter && killed) {
                shooter->m_iKills += 1;
                shooter->m_iPoints += BULLET_KILL_POINTS;
            } else if (shooter) {
                shooter->m_iPoints += BULLET_HIT_POINTS;
            }
        } else if (p.m_iKind == PROJECTILE_SHELL) {
            const bool killed = DamageRobot(r, SHELL_DAMAGE, source[0], source[1], source[2]);
            Explosion(world, p.m_vPosition[0], p.m_vPosition[1], p.m_vPosition[2], p.m_iTeam, 1.0f, 0, -1);
            if (shooter) {
                if (killed) shooter->m_iKills += 1;
                // Paid for each robot struck, whether or not it dies.
                shooter->m_iPoints += SHELL_KILL_POINTS;
            }
        }
    }
    if (hit) End(p);
    return hit;
}

// Every living soldier of another team (any team with friendly fire) within
// reach of a bullet's or laser's impact point dies.
void KillInfantryAround(const CGameWorld* world, const Projectile& p) {
    const bool friendlyFire = ConsoleVariables[GV_FRIENDLY_FIRE].value != 0.0f;
    const int32_t count = ActiveInfantryCount();
    for (int32_t i = 0; i < count; ++i) {
        const InfantryRecord& soldier = world->m_infantry[i];
        // Soldiers already down are passed over so they are not killed again.
        if (soldier.m_iState == INFANTRY_DEAD || soldier.m_iState == INFANTRY_RAGDOLL ||
            soldier.m_iState == INFANTRY_GIBBED) {
            continue;
        }
        if (soldier.m_iTeam == p.m_iTeam && !friendlyFire) continue;
        if (DistanceSquared(soldier.m_vPosition, p.m_vPosition) >=
            PROJECTILE_INFANTRY_HIT_RANGE * PROJECTILE_INFANTRY_HIT_RANGE) {
            continue;
        }
        KillInfantry(i, 0, 0, 0.0f, 0.0f, 0.0f);
    }
}

void BulletOrLaser(CGameWorld* world, Projectile& p, float t) {
    const bool bullet = p.m_iKind == PROJECTILE_BULLET;
    if (bullet) Emit(p, 4, FLAME, 0.000525f, true, Rand(50) / 1650.0f + 0.5f, (Rand(100) * 0.1f + 0.025f) * 0.35f);
    // Starts the update after the first bounce. From alpha 255, losing 5 per unit of frame factor,
    // a shot lasts at most 51 full frames more; a slow one ends sooner, when its speed drops below
    // 0.1.
    if (p.m_bBounced) {
        p.m_fAlpha -= FADE_ALPHA * t;
        p.m_fSpeed -= FADE_SPEED * t;
        p.m_vDirection[1] -= FADE_DROP * t;
    }
    // Tested before the ground, so a shot at its travel limit ends without a bounce or an impact.
    if (p.m_fTravelled >= PROJECTILE_MAX_TRAVEL) {
        End(p);
        return;
    }
    Vec3 normal{0.0f, 1.0f, 0.0f};
    if (GetTerrainHeight(p.m_vPosition[0], p.m_vPosition[2], &normal) >= p.m_vPosition[1]) {
        const float n[3] = {normal.x, normal.y, normal.z};
        float dot = 0.0f;
        for (int k = 0; k < 3; ++k) {
            p.m_vGroundNormal[k] = n[k];
            dot += p.m_vDirection[k] * n[k];
        }
        // Mirrors the direction about the ground normal: (0.6, -0.8, 0) on flat ground has dot
        // -0.8 and becomes (0.6, 0.8, 0). The dot product must be complete before any component
        // changes.
        for (int k = 0; k < 3; ++k) p.m_vDirection[k] -= 2.0f * dot * n[k];
        p.m_fSpeed *= BOUNCE_SPEED_KEPT;
        p.m_bBounced = 1;
        // Soldiers are tested only here, at a ground impact, and again at each further bounce.
        KillInfantryAround(world, p);
        if (bullet) {
            Emit(p, 6, DUST, 0.05f, false, 0.05f, 1.0f + Rand(100) / 250.0f);
        } else {
            Emit(p, 6, DUST, 0.05f, false, 0.075f, 0.5f + Rand(100) / 500.0f);
        }
    }
    if (p.m_fAlpha <= 0.0f || p.m_fSpeed < LOWEST_SPEED) End(p);
}

void UpdateOne(CGameWorld* world, Projectile& p, double now, float t) {
    const double age = now - p.m_fSpawnTime;
    for (int k = 0; k < 3; ++k) {
        // The step is kept because the level rocket and the robot hits below read it.
        p.m_vLastStep[k] = p.m_vDirection[k] * p.m_fSpeed * t;
        p.m_vPosition[k] += p.m_vLastStep[k];
    }
    // Equals the distance flown only while the direction has unit length.
    p.m_fTravelled += p.m_fSpeed * t;

    if (IsRocket(p.m_iKind)) {
        RocketTrail(p, age);
        p.m_vPosition[1] -= ROCKET_DROP * t;
        // Takes back the vertical part of the step, leaving just the drop: 0.07 units per full
        // frame, whatever the aim. It has to precede the ground test.
        if (p.m_iKind == PROJECTILE_LEVEL_ROCKET) p.m_vPosition[1] -= p.m_vLastStep[1];
        if (HitsGroundAndExplodes(world, p)) return;
        if (age > PROJECTILE_LIFETIME_MS) {
            End(p);
            return;
        }
    } else if (p.m_iKind == PROJECTILE_SHELL) {
        ShellTrail(p);
        if (HitsGroundAndExplodes(world, p)) return;
    } else if (p.m_iKind == PROJECTILE_FLARE) {
        Flare(p, age, t);
        // Flare may have ended the shot by age.
        if (!p.m_bInUse) return;
    }

    // Bases come before robots, so a shot in reach of both damages only the base.
    if (HitsEnemyBase(world, p)) return;
    if (HitsRobots(world, p)) return;
    if (age > PROJECTILE_LIFETIME_MS || p.m_vPosition[0] <= -WORLD_EDGE || p.m_vPosition[0] >= WORLD_EDGE ||
        p.m_vPosition[2] <= -WORLD_EDGE || p.m_vPosition[2] >= WORLD_EDGE) {
        End(p);
        return;
    }
    // Runs last, so a bounce changes the direction used from the next update on.
    if (IsBulletOrLaser(p.m_iKind)) BulletOrLaser(world, p, t);
}

}  // namespace

void AddProjectile(CGameWorld* world, float x, float y, float z, float dx, float dy, float dz, float speed,
                   int32_t kind, int32_t team, int32_t shooter) {
    if (!world) return;
    for (Projectile& p : world->m_projectiles) {
        if (p.m_bInUse) continue;
        // Wipes the previous shot's distance, bounce flag and last step, which would otherwise
        // carry over.
        p = Projectile{};
        p.m_bInUse = 1;
        p.m_fSpawnTime = WorldNow();
        p.m_iKind = kind;
        p.m_vPosition[0] = x;
        p.m_vPosition[1] = y;
        p.m_vPosition[2] = z;
        p.m_vDirection[0] = dx;
        p.m_vDirection[1] = dy;
        p.m_vDirection[2] = dz;
        p.m_fSpeed = speed;
        p.m_fAlpha = PROJECTILE_START_ALPHA;
        p.m_iTeam = team;
        // An index outside the robot array becomes -1. Valid ones must fit in int8_t, so at most
        // 127.
        p.m_iShooter = static_cast<int8_t>(shooter >= 0 && shooter < WORLD_ROBOT_COUNT ? shooter : -1);
        return;
    }
}

void UpdateProjectiles(CGameWorld* world) {
    // Time and frame factor are read once, so all shots advance by the same amount.
    const double now = WorldNow();
    const float t = WorldFrameFactor();
    for (Projectile& p : world->m_projectiles) {
        if (p.m_bInUse) UpdateOne(world, p, now, t);
    }
}

void UpdateProjectiles() { UpdateProjectiles(&g_world); }

void ClearProjectiles(CGameWorld* world) {
    // Resets whole records, where End clears just the flag; no shot explodes or scores.
    for (Projectile& p : world->m_projectiles) p = Projectile{};
}
