// The projectiles in flight: bullets, rockets, cannon shells, flares and the
// infantry's lasers. The pool of 2000 records lives in the world object; the
// world tick moves them, the particle renderer draws bullets, flares and lasers
// from these records and the rocket pass draws the rockets.
#pragma once

#include <cstdint>

class CGameWorld;

constexpr int32_t PROJECTILE_BULLET = 0;
constexpr int32_t PROJECTILE_ROCKET = 1;
constexpr int32_t PROJECTILE_LEVEL_ROCKET = 2;  // flies level while it drops
constexpr int32_t PROJECTILE_SHELL = 3;
constexpr int32_t PROJECTILE_FLARE = 4;
constexpr int32_t PROJECTILE_LASER_TEAM0 = 5;
constexpr int32_t PROJECTILE_LASER_TEAM1 = 6;

constexpr float PROJECTILE_START_ALPHA = 255.0f;
constexpr double PROJECTILE_LIFETIME_MS = 30000.0;
constexpr float PROJECTILE_BASE_HIT_RANGE = 260.0f;
constexpr float PROJECTILE_ROBOT_HIT_RANGE = 4.0f;
constexpr float PROJECTILE_INFANTRY_HIT_RANGE = 5.0f;
constexpr float PROJECTILE_MAX_TRAVEL = 5000.0f;
constexpr int32_t ROCKET_GIB_MODEL = 45;  // dirt thrown up where a rocket or shell lands

struct Projectile {
    uint8_t m_bInUse;
    double m_fSpawnTime;  // engine-timer ms
    int32_t m_iKind;
    float m_vPosition[3];
    float m_vDirection[3];     // the weapons give unit vectors
    float m_vLastStep[3];      // the movement of the last update
    float m_fSpeed;            // units per 1/30-second frame
    float m_vGroundNormal[3];  // at the last bounce
    float m_fTravelled;
    float m_fAlpha;  // 255 at launch; fades after a bounce
    uint8_t m_bBounced;
    int32_t m_iTeam;    // 0, 1, or -1 for none
    int8_t m_iShooter;  // robot index, or -1
};

// Fills the first free projectile record (lowest index first) with a shot from
// (x, y, z) along (dx, dy, dz); when all records are in use the shot is dropped.
// `team` and `shooter` are -1 for none.
void AddProjectile(CGameWorld* world, float x, float y, float z, float dx, float dy, float dz, float speed,
                   int32_t kind, int32_t team, int32_t shooter);
// Moves the shots in flight of the world object, with their smoke, bounces and
// hits on bases, robots and infantry; run by the world tick.
void UpdateProjectiles();
void UpdateProjectiles(CGameWorld* world);
// Every record cleared (not in use).
void ClearProjectiles(CGameWorld* world);
